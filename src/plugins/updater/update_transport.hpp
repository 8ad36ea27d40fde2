#pragma once
// How the updater reaches the network: the manifest in one answer, the package streamed.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace parvel {

struct ManifestAnswer {
    long status = 0;
    std::string body;
};

struct PackageReceiver {
    // The answer's status and announced length; false stops the download.
    std::function<bool(long status, std::optional<std::uint64_t> content_length)> on_head;
    // The next piece of the body; false stops the download.
    std::function<bool(std::span<const std::uint8_t> piece)> on_data;
};

class UpdateTransport {
  public:
    virtual ~UpdateTransport() = default;
    // Throws CommandError with the cause when no answer arrived.
    virtual ManifestAnswer fetch_manifest(const std::string& url) = 0;
    // Throws CommandError with the cause when the exchange failed (not when a receiver stopped it).
    virtual void download_package(const std::string& url, const PackageReceiver& receiver) = 0;
};

}  // namespace parvel
