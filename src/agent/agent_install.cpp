/*
 * Checks an install request, then runs one install job at a time. The job creates the agent
 * folders and derives matching package and staging names from one temp suffix. It streams the
 * download into the package file with progress events, verifies its SHA-256 against the request,
 * and passes both names to activation. The package file is removed if download or verification
 * does not complete; once verified, its path belongs to activation. A job arriving while another
 * holds the mutex is refused at once rather than queued.
 */
#include "agent/agent_install.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "kit/text.hpp"
#include "agent/agent_activate.hpp"
#include "agent/agent_files.hpp"
#include "agent/messages.hpp"
#include "agent/agent_progress.hpp"
#include "platform/files.hpp"
#include "platform/http_client.hpp"
#include "platform/output_file.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

// Hashing reads the package 1 MiB at a time, so memory stays bounded for packages of up to 512
// MiB.
constexpr size_t kDigestChunk = 1'048'576;

// The characters agent_version_id copies unchanged; any other ASCII character becomes "-".
bool is_kept_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Function-local static, built on first use; the job only try-locks it.
std::mutex& install_mutex() {
    static std::mutex mutex;
    return mutex;
}

// The two names of one job share one reading of the process id and the clock.
struct JobPaths {
    fs::path package;  // agent-<id>.zip.tmp-<pid>-<ns>
    fs::path staging;  // staging-<pid>-<ns>
};

// The stamp is the suffix without ".tmp-". For example, ".tmp-4242-17" with id "1.2.0" gives
// "agent-1.2.0.zip.tmp-4242-17" and "staging-4242-17".
JobPaths job_paths(const AgentPaths& paths, const std::string& version_id) {
    const std::string suffix = platform::temp_suffix();  // ".tmp-<pid>-<ns>"
    const std::string stamp = suffix.substr(std::string_view(".tmp-").size());
    return {paths.root / ("agent-" + version_id + ".zip" + suffix),
            paths.root / ("staging-" + stamp)};
}

// Both folders exist before the download creates its file in root. create_directories reports no
// error when they already exist.
void create_agent_folders(const AgentPaths& paths) {
    std::error_code ec;
    fs::create_directories(paths.root, ec);
    if (ec) fail(with_cause(agent_text::kCreateRootFailed, os_error_text(ec)));
    fs::create_directories(paths.home, ec);
    if (ec) fail(with_cause(agent_text::kCreateHomeFailed, os_error_text(ec)));
}

// Streams the response body into the package file, sending "download" progress, and fails
// unless exactly `size` bytes arrived.
void download_package(ShellApi& shell, const AgentInstallRequest& request,
                      const fs::path& package) {
    platform::HttpRequest http;
    http.url = request.url;
    http.timeout = kAgentDownloadTimeout;
    http.accept_gzip = false;

    std::optional<platform::OutputFile> file;
    std::optional<std::string> error;
    std::uint64_t total = 0;
    // -1 matches no percent from 0 to 100, so the first piece always sends an event.
    int sent_percent = -1;

    platform::HttpReceiver receiver;
    receiver.on_head = [&](const platform::HttpResponseHead& head) {
        // The message is kept in error and reported by fail() once http_send returns; no file is
        // created for an error status.
        if (head.status >= 400) {
            error = with_cause(agent_text::kDownloadFailed, platform::http_status_failure(head));
            return false;
        }
        auto created = platform::OutputFile::create(package, platform::OutputFile::Open::Truncate);
        if (!created) {
            error = with_cause(agent_text::kCreateTempFailed, created.error());
            return false;
        }
        file.emplace(std::move(*created));
        return true;
    };
    receiver.on_data = [&](std::span<const std::uint8_t> piece) {
        // Counted before writing, so total can exceed the bytes on disk when the limit trips.
        total += piece.size();
        // The piece that crosses the declared size is not written.
        if (total > request.size) {
            error = std::string(agent_text::kBodyTooLong);
            return false;
        }
        if (auto failed = file->write(piece)) {
            error = with_cause(agent_text::kWriteTempFailed, *failed);
            return false;
        }
        // For example, 262,144 of 1,048,576 bytes gives 25. An event is sent only when the value
        // changes, so at most 101 events are sent.
        const int percent = progress_percent(total, request.size);
        if (percent != sent_percent) {
            sent_percent = percent;
            emit_agent_progress(shell, "download", static_cast<std::uint8_t>(percent));
        }
        return true;
    };

    const platform::HttpExchange exchange = platform::http_send(std::move(http), receiver);
    // A callback's own message is reported ahead of exchange.failure.
    if (error) fail(*error);
    if (exchange.failure) {
        const bool in_body = exchange.failure->stage == platform::HttpStage::Body;
        fail(with_cause(in_body ? agent_text::kReadBodyFailed : agent_text::kDownloadFailed,
                        exchange.failure->description));
    }
    // No head arrived, so no file was created.
    if (!file) fail(with_cause(agent_text::kDownloadFailed, "no response"));
    if (auto failed = file->sync()) fail(with_cause(agent_text::kSyncFailed, *failed));
    // An empty body gets its own message before the short-count check.
    if (total == 0) fail(std::string(agent_text::kBodyEmpty));
    // For example, declared 2,000,000 and received 1,500,000 yields a message naming both numbers.
    if (total != request.size) {
        fail(std::string(agent_text::kBodyShortStart) + std::to_string(request.size) +
             std::string(agent_text::kBodyShortMiddle) + std::to_string(total));
    }
    if (auto failed = file->close()) fail(with_cause(agent_text::kWriteTempFailed, *failed));
}

void verify_package_digest(const fs::path& package, const std::string& expected_sha256) {
    Digest sha256(Digest::Kind::Sha256);
    auto read = platform::read_file_in_chunks(
        package, kDigestChunk,
        [&](std::span<const std::uint8_t> piece) { sha256.update(piece.data(), piece.size()); });
    if (!read) fail(with_cause(agent_text::kReadPackageFailed, read.error()));
    // check_install_request allows A–F, so the expected digest is lowercased before the compare.
    if (sha256.final_hex() != ascii_lower(expected_sha256)) {
        fail(std::string(agent_text::kDigestMismatch));
    }
}

}  // namespace

std::string agent_version_id(std::string_view version) {
    std::string id;
    // Example: "v1.2 β" gives "v1.2-" from the ASCII bytes plus "-" for β's lead byte. That is
    // "v1.2--" before trimming.
    for (size_t i = 0; i < version.size(); ++i) {
        const auto byte = static_cast<unsigned char>(version[i]);
        if (byte < 0x80) {
            id += is_kept_char(version[i]) ? version[i] : '-';
        } else if ((byte & 0xC0) != 0x80) {
            // The lead byte of a multi-byte character; its continuation bytes add nothing.
            id += '-';
        }
    }
    // Trims "-" and "." from both ends: "v1.2--" becomes "v1.2". A text made only of these yields
    // empty, which the caller rejects.
    const size_t first = id.find_first_not_of("-.");
    if (first == std::string::npos) return {};
    const size_t last = id.find_last_not_of("-.");
    id = id.substr(first, last - first + 1);
    if (id.size() > kAgentVersionIdMaxLength) id.resize(kAgentVersionIdMaxLength);
    return id;
}

// The first failing check decides the message; the returned id names the job's files.
std::string check_install_request(const AgentInstallRequest& request) {
    std::string id = agent_version_id(request.version);
    if (id.empty()) fail(std::string(agent_text::kBadVersionId));
    if (!request.url.starts_with("http://") && !request.url.starts_with("https://")) {
        fail(std::string(agent_text::kBadUrl));
    }
    // Exactly 64 hex digits, the hex length of a SHA-256, in either case.
    if (request.sha256.size() != 64 ||
        !std::all_of(request.sha256.begin(), request.sha256.end(), is_hex_digit)) {
        fail(std::string(agent_text::kBadSha256));
    }
    // Both bounds are inclusive: 1,048,576 and 536,870,912 bytes pass.
    if (request.size < kAgentPackageMinSize || request.size > kAgentPackageMaxSize) {
        fail(std::string(agent_text::kBadSize));
    }
    return id;
}

std::string install_agent_task(ShellApi& shell, const AgentPaths& paths,
                               const AgentInstallRequest& request, const std::string& version_id) {
    // try_to_lock makes a second concurrent job fail at once instead of waiting.
    std::unique_lock lock(install_mutex(), std::try_to_lock);
    if (!lock.owns_lock()) fail(std::string(agent_text::kInstallBusy));

    create_agent_folders(paths);
    const JobPaths names = job_paths(paths, version_id);
    // 0 % is sent before connecting, so the page shows the download phase at once.
    emit_agent_progress(shell, "download", 0);
    {
        // If this block is left before release(), the package file is deleted.
        QuietRemoval package_on_failure(names.package);
        download_package(shell, request, names.package);
        verify_package_digest(names.package, request.sha256);
        // After verification the package is not removed here; activation works from its path.
        package_on_failure.release();
    }
    activate_agent_package(
        ActivationInput{shell, paths, request.version, version_id, names.package, names.staging});
    // The answer is the version text as received, not the folder-safe id.
    return request.version;
}

}  // namespace parvel
