#include "lib/plugin_table.hpp"

#include "lib/run.hpp"
#include "single_instance/single_instance_plugin.hpp"

namespace parvel {

// Order matters: single instance first, so that a second launch ends before anything else
// starts. Then, as they are built: updater, process, opener, key-value store, dialogs.
std::vector<std::unique_ptr<Plugin>> app_plugins() {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<SingleInstancePlugin>(on_second_instance));
    return plugins;
}

}  // namespace parvel
