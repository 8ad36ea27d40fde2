#pragma once
// A shell plug-in: a facility that pages reach through "plugin:<name>|<command>" calls, checked
// against the window grants, and that may take part in the application's start and end.
// Plug-ins are registered in a fixed order (see app/plugin_table.cpp); adding one is a class
// implementing this interface plus one line there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/grants.hpp"
#include "ipc/args.hpp"
#include "ipc/invoke.hpp"
#include "kit/error.hpp"
#include "shell/resource_table.hpp"

namespace parvel {

class ShellApi;
class PluginRegistry;

struct PluginCall {
    std::string_view command;
    Args& args;
    ShellApi& shell;
    const std::string& caller_label;
    // What the grants allow for path and address arguments ("path", "url").
    const config::Permission& permission;
    // The resources pages hold (images, menus, tray icons), per window.
    ResourceTable& resources;
    // Every registered plug-in (releasing a resource asks each).
    const PluginRegistry& plugins;
};

struct PluginCommand {
    std::string_view name;
    // Runs on a worker thread of the bridge; may block it. Failures are fail("message").
    std::function<Reply(PluginCall&)> run;
};

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;

    // While the application is built, before any window exists. An exit code ends the start
    // there (the single-instance plug-in does so for a second launch).
    virtual std::optional<int> on_build(ShellApi& shell) { return std::nullopt; }
    // Once the event loop has ended, before the process exits.
    virtual void on_exit(ShellApi& shell) {}
    // Commands the pages may call.
    virtual std::vector<PluginCommand> commands() { return {}; }
    // Script run in every page at document start after the bridge global exists.
    virtual std::string page_script() const { return {}; }
    // Releases a handle of the window `label` that the plug-in keeps itself (a store's); false
    // when the window holds no such handle here.
    virtual bool close_resource(const std::string& label, std::uint64_t rid) { return false; }
};

}  // namespace parvel
