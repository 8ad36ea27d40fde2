/*
 * Runs the update steps against the configured endpoints through an UpdateTransport. check tries
 * the endpoints in order and returns a newer manifest. download streams the package into a
 * temporary file with batched progress, then verifies its signature and signed version. install
 * unpacks a verified package into a staging folder beside the install folder and swaps it in.
 * current_ is parsed once at construction and is the version that both check and verification
 * compare against.
 */
#include "plugins/updater/updater.hpp"

#include <algorithm>
#include <system_error>

#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "plugins/updater/folder_swap.hpp"
#include "plugins/updater/messages.hpp"
#include "plugins/updater/package_archive.hpp"
#include "plugins/updater/package_signature.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace msg = updater_text;

namespace {

// Progress is announced in steps of at least this many bytes, and at most about 256 times for
// a download of known size, so a large package does not flood the page with events.
constexpr std::uint64_t kMinProgressStep = 64 * 1024;
// Example: a 100 MiB download gives steps of 409600 bytes; 1 MiB would give 4096, so the 64 KiB
// floor applies.
constexpr std::uint64_t kProgressSteps = 256;

SemVer parse_current(const std::string& text) {
    auto version = parse_semver(text);
    if (!version) fail(msg::manifest_bad_version(text));
    return *version;
}

}  // namespace

// current_ is parsed from config_ after config_ has been moved in, which relies on config_ being
// declared before current_.
Updater::Updater(UpdaterConfig config, std::shared_ptr<UpdateTransport> transport)
    : config_(std::move(config)),
      current_(parse_current(config_.current_version)),
      transport_(std::move(transport)) {}

void Updater::require_allowed_url(const std::string& url) const {
    if (!config_.allow_insecure_transport && !url.starts_with("https://"))
        fail(std::string(msg::kInsecureUrl));
}

std::optional<AvailableUpdate> Updater::check() const {
    if (config_.endpoints.empty()) fail(std::string(msg::kNoEndpoint));
    std::string last_error;
    for (const auto& endpoint : config_.endpoints) {
        // A disallowed endpoint throws at once, ending the check without trying later endpoints.
        require_allowed_url(endpoint);
        ManifestAnswer answer;
        try {
            answer = transport_->fetch_manifest(endpoint);
        } catch (const CommandError& e) {
            last_error = e.what();
            continue;
        }
        // 204 means no update and stops without asking further endpoints.
        if (answer.status == 204) return std::nullopt;
        if (answer.status != 200) {
            last_error = msg::endpoint_status(answer.status);
            continue;
        }
        // A parse failure is not caught here, so it ends the check instead of moving on to the
        // next endpoint.
        UpdateManifest manifest = parse_update_manifest(answer.body, config_.target);
        if (!(manifest.version > current_)) return std::nullopt;
        return AvailableUpdate{std::move(manifest), config_.current_version};
    }
    // Reached only when every endpoint failed to answer or answered another status; the last such
    // cause is reported.
    fail(last_error);
}

DownloadedPackage Updater::download(const AvailableUpdate& update,
                                    const DownloadProgress& progress) const {
    require_allowed_url(update.manifest.url);
    std::error_code ec;
    fs::create_directories(config_.download_dir, ec);
    platform::TempFile file = platform::TempFile::create(config_.download_dir, "parvel2-update", ".tar.gz",
                                     msg::kDownloadFailed, 0600);

    long refused_status = 0;
    std::string write_error;
    std::uint64_t step = kMinProgressStep;
    std::uint64_t unannounced = 0;
    PackageReceiver receiver;
    // Returning false stops the transfer without the transport throwing, so the refusal is
    // recorded here and raised after download_package returns.
    receiver.on_head = [&](long status, std::optional<std::uint64_t> length) {
        if (status != 200) {
            refused_status = status;
            return false;
        }
        if (length) step = std::max(kMinProgressStep, *length / kProgressSteps);
        progress({DownloadEvent::Kind::Started, length});
        return true;
    };
    receiver.on_data = [&](std::span<const std::uint8_t> piece) {
        if (!platform::write_all(file.fd(), piece.data(), piece.size())) {
            write_error = last_os_error();
            return false;
        }
        unannounced += piece.size();
        // Bytes accumulate until one step is reached and are then announced together.
        if (unannounced >= step) {
            progress({DownloadEvent::Kind::Progress, std::nullopt, unannounced});
            unannounced = 0;
        }
        return true;
    };
    transport_->download_package(update.manifest.url, receiver);
    if (refused_status != 0)
        fail(with_cause(msg::kDownloadFailed, msg::download_status(refused_status)));
    if (!write_error.empty()) fail(with_cause(msg::kDownloadFailed, write_error));
    // The tail below one step is announced before Finished, so the Progress chunks add up to the
    // bytes received.
    if (unannounced > 0) progress({DownloadEvent::Kind::Progress, std::nullopt, unannounced});
    file.close(msg::kDownloadFailed);
    progress({DownloadEvent::Kind::Finished, std::nullopt});

    // Verification comes after Finished, so a page can see a complete download that is then
    // refused.
    verify_update_package(file.path(), update.manifest.signature, config_.public_key,
                          update.manifest.version, current_);
    return DownloadedPackage(std::move(file));
}

void Updater::install(const DownloadedPackage& package) const {
    const fs::path staging = sibling_folder(config_.install_dir, "new");
    std::error_code ec;
    // An existing staging folder also stops the install here, since create_directory then answers
    // false.
    if (!fs::create_directory(staging, ec)) fail(with_cause(msg::kUnpackFailed, os_error_text(ec)));
    try {
        unpack_package(package.path(), staging);
        // The staging folder takes the install folder's permissions; a failure at this step is
        // ignored.
        fs::permissions(staging, fs::status(config_.install_dir).permissions(), ec);
        swap_in_folder(staging, config_.install_dir);
    } catch (...) {
        fs::remove_all(staging, ec);
        throw;
    }
}

}  // namespace parvel
