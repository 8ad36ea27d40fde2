/*
 * Adapts the store commands to the shell's plug-in interface and owns the single StoreRegistry.
 * The registry is made lazily under mutex_ on the first command. Each wrapped command runs against
 * that registry, and a load also asks WindowRelease to watch the caller, so the window's handles
 * are released when it goes away. On exit every changed store is flushed.
 */
#include "plugins/store/store_plugin.hpp"

#include "plugins/store/store_commands.hpp"
#include "platform/paths.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

StorePlugin::StorePlugin(SchedulerFactory make_scheduler)
    : make_scheduler_(std::move(make_scheduler)), release_([this](const std::string& label) {
          std::lock_guard lock(mutex_);
          if (registry_) registry_->release_window(label);
      }) {}

StoreRegistry& StorePlugin::registry(ShellApi& shell) {
    std::lock_guard lock(mutex_);
    if (!registry_) {
        // The same folder the workflow commands use when the data folder cannot be resolved.
        auto data = shell.app_data_dir();
        registry_ = std::make_unique<StoreRegistry>(
            data ? *data : platform::temp_dir() / "parvel2-data",
            [&shell](const std::string& label, std::string_view event, const Json& payload) {
                shell.emit_to(label, event, payload);
            },
            make_scheduler_());
    }
    return *registry_;
}

std::vector<PluginCommand> StorePlugin::commands() {
    std::vector<PluginCommand> out;
    for (const auto& command : store_commands()) {
        // Capturing &command is sound because store_commands() is never destroyed.
        out.push_back({command.name, [this, &command](PluginCall& call) -> Reply {
                           Json answer =
                               command.run(registry(call.shell), call.args, call.caller_label);
                           if (command.name == "load")
                               release_.watch(call.shell, call.caller_label);
                           return answer;
                       }});
    }
    return out;
}

void StorePlugin::on_exit(ShellApi&) {
    flush_all();
}

void StorePlugin::flush_all() {
    std::lock_guard lock(mutex_);
    if (registry_) registry_->flush_all();
}

bool StorePlugin::close_resource(const std::string& label, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    return registry_ && registry_->release(label, rid);
}

}  // namespace parvel
