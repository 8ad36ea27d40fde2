#pragma once
// The application's self-update: ask the update endpoint whether a newer version exists,
// download its package with progress, verify the signature, and put the new application folder
// in place of the running one. Restarting is the caller's business.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/temp_file.hpp"
#include "plugins/updater/manifest.hpp"
#include "plugins/updater/update_transport.hpp"

namespace parvel {

struct UpdaterConfig {
    std::vector<std::string> endpoints{};  // tried in order until one answers
    std::string public_key{};              // base64 of the minisign ".pub" file
    bool allow_insecure_transport = false;
    std::string current_version{};
    std::string target{};                  // the manifest's platform key
    std::filesystem::path install_dir{};   // the application folder that an install replaces
    std::filesystem::path download_dir{};  // where packages wait between download and install
};

struct AvailableUpdate {
    UpdateManifest manifest;
    std::string current_version;
};

struct DownloadEvent {
    enum class Kind { Started, Progress, Finished };
    Kind kind;
    std::optional<std::uint64_t> content_length;  // Started: the announced size, if any
    std::uint64_t chunk_length = 0;               // Progress: bytes received since the last event
};
using DownloadProgress = std::function<void(const DownloadEvent&)>;

// A downloaded and verified package; its file goes away with the object.
class DownloadedPackage {
  public:
    explicit DownloadedPackage(platform::TempFile file) : file_(std::move(file)) {}
    const std::filesystem::path& path() const { return file_.path(); }

  private:
    platform::TempFile file_;
};

class Updater {
  public:
    // Throws CommandError when the running version is no semantic version.
    Updater(UpdaterConfig config, std::shared_ptr<UpdateTransport> transport);

    // The newer version that the endpoint offers, or none (HTTP 204, or a version that is not
    // newer). Throws CommandError.
    std::optional<AvailableUpdate> check() const;
    // Downloads and verifies the package. Throws CommandError; nothing is kept then.
    DownloadedPackage download(const AvailableUpdate& update,
                               const DownloadProgress& progress) const;
    // Replaces the application folder with the package's content. Throws CommandError.
    void install(const DownloadedPackage& package) const;

    const UpdaterConfig& config() const { return config_; }

  private:
    void require_allowed_url(const std::string& url) const;

    UpdaterConfig config_;
    SemVer current_;
    std::shared_ptr<UpdateTransport> transport_;
};

}  // namespace parvel
