#pragma once
// The updater's network access through the shared HTTP client.
#include "plugins/updater/update_transport.hpp"

namespace parvel {

class HttpUpdateTransport final : public UpdateTransport {
  public:
    ManifestAnswer fetch_manifest(const std::string& url) override;
    void download_package(const std::string& url, const PackageReceiver& receiver) override;
};

}  // namespace parvel
