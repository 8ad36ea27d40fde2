/*
 * Builds the updater's configuration from settings and offers the updater commands as plug-in
 * commands. The sessions object is made on the first command, under mutex_, and is bound to that
 * call's shell for emitting events. close_resource and the window-release callback reach the
 * sessions under the same mutex and do nothing before they exist. After each "check", the caller's
 * window is watched.
 */
#include "plugins/updater/updater_plugin.hpp"

#include "platform/update_target.hpp"
#include "shell/shell_api.hpp"
#include "plugins/updater/updater_commands.hpp"

namespace parvel {
namespace fs = std::filesystem;

UpdaterConfig updater_config_from(const Json& settings, std::string current_version,
                                  fs::path install_dir, fs::path download_dir) {
    UpdaterConfig config;
    // Only an "endpoints" value that is an array is read, and its non-string entries are skipped;
    // any missing key falls back to the default written beside it.
    if (auto endpoints = settings.find("endpoints");
        endpoints != settings.end() && endpoints->is_array()) {
        for (const auto& url : *endpoints) {
            if (url.is_string()) config.endpoints.push_back(url.get<std::string>());
        }
    }
    config.public_key = settings.value("pubkey", "");
    config.allow_insecure_transport = settings.value("dangerousInsecureTransportProtocol", false);
    config.current_version = std::move(current_version);
    config.target = platform::kUpdateTarget;
    config.install_dir = std::move(install_dir);
    config.download_dir = std::move(download_dir);
    return config;
}

UpdaterPlugin::UpdaterPlugin(std::shared_ptr<const Updater> updater)
    : updater_(std::move(updater)), release_([this](const std::string& label) {
          std::lock_guard lock(mutex_);
          if (sessions_) sessions_->release_window(label);
      }) {}

UpdateSessions& UpdaterPlugin::sessions(ShellApi& shell) {
    std::lock_guard lock(mutex_);
    if (!sessions_) {
        // The shell is captured by reference from the first call, so every later progress event
        // goes through that shell, which must outlive the sessions.
        sessions_ = std::make_unique<UpdateSessions>(
            updater_, [&shell](const std::string& label, std::string_view event,
                               const Json& payload) { shell.emit_to(label, event, payload); });
    }
    return *sessions_;
}

std::vector<PluginCommand> UpdaterPlugin::commands() {
    std::vector<PluginCommand> out;
    for (const auto& command : updater_commands()) {
        // The lambda holds a reference into the vector updater_commands() returns and runs the
        // command outside mutex_; if run throws, the window is not watched.
        out.push_back({command.name, [this, &command](PluginCall& call) -> Reply {
                           Json answer =
                               command.run(sessions(call.shell), call.args, call.caller_label);
                           if (command.name == "check")
                               release_.watch(call.shell, call.caller_label);
                           return answer;
                       }});
    }
    return out;
}

bool UpdaterPlugin::close_resource(const std::string& label, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    return sessions_ && sessions_->release(label, rid);
}

}  // namespace parvel
