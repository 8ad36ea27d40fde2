#pragma once
// The updater plug-in ("plugin:updater|<command>"): update check, download with progress,
// signature check and install, driven by the page. Its endpoint, public key and transport rule
// come from the configuration's "updater" settings.
#include <filesystem>
#include <memory>
#include <mutex>

#include "kit/json_write.hpp"
#include "shell/window_release.hpp"
#include "shell/plugin.hpp"
#include "plugins/updater/update_sessions.hpp"

namespace parvel {

// The configuration's settings: {"endpoints": [url], "pubkey": "<base64 of the .pub file>",
// "dangerousInsecureTransportProtocol": bool}.
UpdaterConfig updater_config_from(const Json& settings, std::string current_version,
                                  std::filesystem::path install_dir,
                                  std::filesystem::path download_dir);

class UpdaterPlugin : public Plugin {
  public:
    explicit UpdaterPlugin(std::shared_ptr<const Updater> updater);

    std::string_view name() const override { return "updater"; }
    std::vector<PluginCommand> commands() override;
    bool close_resource(const std::string& label, std::uint64_t rid) override;

  private:
    // Made on the first call, when the shell that carries the progress events is known.
    UpdateSessions& sessions(ShellApi& shell);

    const std::shared_ptr<const Updater> updater_;
    std::mutex mutex_;
    std::unique_ptr<UpdateSessions> sessions_;
    WindowRelease release_;
};

}  // namespace parvel
