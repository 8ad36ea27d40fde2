#pragma once
// The run routine: wires the shell (invoke key, plug-ins, setup hook, command dispatcher),
// builds the configuration on a thread of its own, builds the application and runs it.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "shell/app.hpp"

namespace parvel {

inline constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;
inline constexpr int kFatalStartExitCode = 101;

// What `run` needs from outside; the program passes the real ones, tests their own.
struct RunDeps {
    // Runs the body on a new thread with the given stack and waits for it.
    std::function<Status(std::size_t stack_size, std::function<void()> body)> spawn_config_thread;
    // Builds the configuration (may throw: that ends the start).
    std::function<AppContext()> generate_context;
    AppFactory build_app;
};

// The real configuration thread.
Status spawn_named_config_thread(std::size_t stack_size, std::function<void()> body);

// Returns the process's exit code: the event loop's, or 101 for a start that could not
// complete (messages on standard error), or the code a plug-in ended the start with.
int run(const RunDeps& deps);

// A second launch was handed over: focus "main" when it exists; arguments are ignored.
void on_second_instance(ShellApi& shell, const std::vector<std::string>& args, const std::string& cwd);

// Acts on the exit event only: stops the agent service.
void on_run_event(ShellApi& shell, RunEvent event);

}  // namespace parvel
