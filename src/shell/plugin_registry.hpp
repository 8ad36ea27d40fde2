#pragma once
// The registered plug-ins, in registration order, and the routing of their page calls.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/invoke.hpp"
#include "shell/plugin.hpp"

namespace parvel {

inline constexpr std::string_view kPluginCallPrefix = "plugin:";

class PluginRegistry {
public:
    // Fails (std::logic_error) for a second plug-in of the same name.
    void add(std::unique_ptr<Plugin> plugin);
    Plugin* find(std::string_view name) const;
    const std::vector<std::unique_ptr<Plugin>>& all() const { return plugins_; }
    // Empties the registry, handing its plug-ins over in order.
    std::vector<std::unique_ptr<Plugin>> take_all();
    // Every plug-in's page script, in registration order.
    std::string page_scripts() const;
    // The resources the pages hold through the plug-ins.
    ResourceTable& resources() const { return *resources_; }

    // Answers a "plugin:<name>|<command>" call from the window `invoke.caller_label`:
    // "plugin <name> not found" for an unknown plug-in, the grants' refusal for an operation
    // the window lacks, else the command's answer. Runs the command on the calling thread.
    void invoke(const config::Grants& grants, Invoke&& invoke) const;

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<std::vector<PluginCommand>> commands_;  // parallel to plugins_
    std::unique_ptr<ResourceTable> resources_ = std::make_unique<ResourceTable>();
};

bool is_plugin_call(std::string_view command);

}  // namespace parvel
