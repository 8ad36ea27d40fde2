#pragma once
// The process plug-in ("plugin:process|exit", "plugin:process|restart"): ends the application,
// or ends it and starts the installed executable again.
//
// Both go through the shell's ordinary end: the event loop stops, every plug-in's exit hook runs
// (stores are written), the exit event follows and the plug-ins are destroyed (the
// single-instance lock is released). A restart starts the new process only after all of that,
// when this process is about to end, so the new instance finds the lock free and the data
// complete.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "shell/plugin.hpp"

namespace parvel {

class ProcessPlugin : public Plugin {
public:
    // Arranges for `setup` to be started once this process ends.
    using Relaunch = std::function<void(const platform::ProcessSetup& setup)>;

    explicit ProcessPlugin(Relaunch relaunch = start_when_process_ends);

    std::string_view name() const override { return "process"; }
    std::vector<PluginCommand> commands() override;
    void on_exit(ShellApi& shell) override;

    // The installed executable with this launch's arguments.
    static platform::ProcessSetup relaunch_setup();
    // The program's relaunch: started from the process's last exit handler.
    static void start_when_process_ends(const platform::ProcessSetup& setup);

private:
    Relaunch relaunch_;
    std::atomic<bool> restart_requested_{false};
};

}  // namespace parvel
