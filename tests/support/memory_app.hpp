#pragma once
// An application on the in-memory shell: the setup hook, the exit event and the plug-ins' hooks
// run as in the program, with no event loop in between.
#include <memory>

#include "shell/app.hpp"
#include "memory_shell/memory_shell.hpp"

namespace parvel::test {

class MemoryApp : public App {
public:
    MemoryApp(AppParts parts, AppContext context, std::shared_ptr<MemoryShell> shell);
    ShellApi& shell() override { return *shell_; }
    const PluginRegistry& plugins() const override { return *parts_.plugins; }
    Status create_configured_windows() override;
    int run(const RunEventHandler& on_run_event) override;
    void shut_down() override { parts_.plugins.reset(); }

    const AppParts& parts() const { return parts_; }
    const AppContext& context() const { return context_; }

private:
    // The shell outlives the plug-ins, whose threads may still reach it while they end.
    std::shared_ptr<MemoryShell> shell_;
    AppParts parts_;
    AppContext context_;
};

}  // namespace parvel::test
