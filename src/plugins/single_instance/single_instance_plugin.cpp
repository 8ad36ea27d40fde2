/*
 * At build time, claims the instance for the application's data folder. The first instance keeps
 * the returned server in server_, and the server calls the callback with each later launch's
 * arguments and folder. A later launch hands its own launch request to the running instance and
 * answers exit code 0 from on_build. Any failure along the way only warns, and this launch then
 * runs without the check.
 */
#include "plugins/single_instance/single_instance_plugin.hpp"

#include <cstdio>

#include "shell/shell_api.hpp"

namespace parvel {
namespace {

// How long a second launch waits for a first instance that holds the lock but is still
// opening its socket.
constexpr std::chrono::milliseconds kHandOverPatience{3000};

void warn(const std::string& text) { std::fprintf(stderr, "[single-instance] %s\n", text.c_str()); }

}  // namespace

SingleInstancePlugin::SingleInstancePlugin(Callback on_second_instance)
    : on_second_instance_(std::move(on_second_instance)) {}

std::optional<int> SingleInstancePlugin::on_build(ShellApi& shell) {
    auto data_folder = shell.app_data_dir();
    if (!data_folder) {
        warn("no data folder, running without the single-instance check: " + data_folder.error());
        return std::nullopt;
    }
    // The handler captures this and `shell` by reference, so both must outlive the server kept in
    // server_.
    auto claim = platform::claim_instance(*data_folder, [this, &shell](const platform::LaunchRequest& r) {
        on_second_instance_(shell, r.args, r.cwd);
    });
    if (!claim) {
        warn("running without the single-instance check: " + claim.error());
        return std::nullopt;
    }
    // Only the first instance keeps the server; returning no value lets the build go on.
    if (!claim->other_running) {
        server_ = std::move(claim->server);
        return std::nullopt;
    }
    // Waits up to kHandOverPatience for the running instance to take the launch. A failed
    // hand-over is only warned about, and this launch still ends with 0.
    if (auto handed = platform::hand_over_launch(*data_folder, platform::current_launch(), kHandOverPatience);
        !handed) {
        warn("the running instance did not take the launch: " + handed.error());
    }
    return 0;
}

}  // namespace parvel
