#include "plugins/process/process_plugin.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

#include "config/app_identity.hpp"
#include "platform/paths.hpp"
#include "platform/single_instance.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace {

// The exit code a page asks for: an integer in the range of exit codes, 0 when absent.
int exit_code_of(Args& args) {
    const std::optional<double> code = args.optional_number("code");
    if (!code) return 0;
    if (std::trunc(*code) != *code || *code < std::numeric_limits<int>::min() ||
        *code > std::numeric_limits<int>::max()) {
        fail("invalid args `code` for command `" + args.command() + "`: expected an i32 integer");
    }
    return static_cast<int>(*code);
}

std::mutex g_relaunch_mutex;
std::optional<platform::ProcessSetup> g_relaunch;

void relaunch_at_exit() {
    std::optional<platform::ProcessSetup> setup;
    {
        std::lock_guard lock(g_relaunch_mutex);
        setup.swap(g_relaunch);
    }
    if (!setup) return;
    if (auto started = platform::Process::start(*setup); !started) {
        std::fprintf(stderr, "[process] restart failed: %s\n", started.error().c_str());
    }
}

}  // namespace

ProcessPlugin::ProcessPlugin(Relaunch relaunch) : relaunch_(std::move(relaunch)) {}

std::vector<PluginCommand> ProcessPlugin::commands() {
    return {
        {"exit",
         [](PluginCall& call) -> Reply {
             call.shell.request_exit(exit_code_of(call.args));
             return Json(nullptr);
         }},
        {"restart",
         [this](PluginCall& call) -> Reply {
             restart_requested_ = true;
             call.shell.request_exit(0);
             return Json(nullptr);
         }},
    };
}

void ProcessPlugin::on_exit(ShellApi&) {
    if (restart_requested_.exchange(false)) relaunch_(relaunch_setup());
}

platform::ProcessSetup ProcessPlugin::relaunch_setup() {
    platform::ProcessSetup setup;
    setup.program = platform::executable_dir() / (std::string(kProductName) + platform::kExeSuffix);
    setup.args = platform::current_launch().args;
    setup.stdout_mode = platform::Stdio::Inherit;
    setup.stderr_mode = platform::Stdio::Inherit;
    return setup;
}

void ProcessPlugin::start_when_process_ends(const platform::ProcessSetup& setup) {
    static std::once_flag registered;
    {
        std::lock_guard lock(g_relaunch_mutex);
        g_relaunch = setup;
    }
    // Exit handlers run after everything the shell does at its end (the remaining plug-ins'
    // exit hooks, the exit event), so the lock is free and every store is written by then.
    std::call_once(registered, [] { std::atexit(relaunch_at_exit); });
}

}  // namespace parvel
