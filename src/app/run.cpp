#include "app/run.hpp"

#include <cstdio>
#include <exception>
#include <optional>

#include "app/command_table.hpp"
#include "app/plugin_table.hpp"
#include "app/setup.hpp"
#include "agent/agent_exit.hpp"
#include "platform/thread.hpp"
#include "shell/invoke_key.hpp"

namespace parvel {
namespace {

constexpr const char* kNoConfigThread = "unable to create thread with 8MiB stack";
constexpr const char* kConfigFailed = "the generated application configuration failed during its creation";
constexpr const char* kBuildFailed = "error while building the application";

void print_line(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

Status spawn_named_config_thread(std::size_t stack_size, std::function<void()> body) {
    auto done = platform::run_on_thread("parvel-config", stack_size, std::move(body));
    if (!done) return Failure{done.error()};
    return ok();
}

int run(const RunDeps& deps) {
    AppParts parts;
    parts.invoke_key = make_invoke_key();
    for (auto& plugin : app_plugins()) parts.plugins->add(std::move(plugin));
    parts.facilities = shell_facilities();
    parts.setup = [](ShellApi& shell) { setup_app(shell); };
    parts.commands = &application_dispatcher();

    std::optional<AppContext> context;
    std::optional<std::string> config_error;
    const Status spawned = deps.spawn_config_thread(kConfigThreadStack, [&] {
        try {
            context = deps.generate_context();
        } catch (const std::exception& e) {
            config_error = e.what();
        } catch (...) {
            config_error = "";
        }
    });
    if (!spawned) {
        print_line(std::string(kNoConfigThread) + ": " + spawned.error());
        return kFatalStartExitCode;
    }
    if (!context) {
        print_line(config_error && !config_error->empty() ? std::string(kConfigFailed) + ": " + *config_error
                                                          : std::string(kConfigFailed));
        return kFatalStartExitCode;
    }

    auto app = deps.build_app(std::move(parts), std::move(*context));
    if (!app) {
        print_line(std::string(kBuildFailed) + ": " + app.error());
        return kFatalStartExitCode;
    }
    for (const auto& plugin : (*app)->plugins().all()) {
        if (auto code = plugin->on_build((*app)->shell())) return *code;
    }
    if (Status windows = (*app)->create_configured_windows(); !windows) {
        print_line(std::string(kBuildFailed) + ": " + windows.error());
        return kFatalStartExitCode;
    }
    const int code = (*app)->run(on_run_event);
    // The plug-ins end with the application, after the exit event: the instance lock goes only
    // once the stores are written and the agent is stopped.
    (*app)->shut_down();
    // The application is never destroyed: calls still being served on the detached call workers
    // hold its shell (an ffmpeg run, a download). One may last minutes, too long to hold the exit
    // for, and a bounded wait would leave it a freed shell. The process ends right after.
    (void)app->release();
    return code;
}

void on_second_instance(ShellApi& shell, const std::vector<std::string>&, const std::string&) {
    if (WindowHandle main = shell.get_window("main")) (void)main->set_focus();
}

void on_run_event(ShellApi& shell, RunEvent event) {
    if (event == RunEvent::Exit) agent_exit_shutdown(shell);
}

}  // namespace parvel
