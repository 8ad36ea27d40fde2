/*
 * Runs an App on an in-memory shell. run() calls the setup hook, reports Ready, calls each
 * plug-in's on_exit, reports Exit, and returns the exit code the shell was asked for, or 0.
 */
#include "support/memory_app.hpp"

namespace parvel::test {

MemoryApp::MemoryApp(AppParts parts, AppContext context, std::shared_ptr<MemoryShell> shell)
    : shell_(std::move(shell)), parts_(std::move(parts)), context_(std::move(context)) {}

Status MemoryApp::create_configured_windows() {
    for (const auto& setup : context_.config.windows) {
        auto window = shell_->create_window(setup);
        // Stops at the first window that fails; windows created before it stay open.
        if (!window) return Failure{window.error()};
    }
    return ok();
}

int MemoryApp::run(const RunEventHandler& on_run_event) {
    if (parts_.setup) parts_.setup(*shell_);
    on_run_event(*shell_, RunEvent::Ready);
    for (const auto& plugin : parts_.plugins->all()) plugin->on_exit(*shell_);
    on_run_event(*shell_, RunEvent::Exit);
    return shell_->exit_requested().value_or(0);
}

}  // namespace parvel::test
