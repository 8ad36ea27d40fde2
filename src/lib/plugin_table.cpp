#include "lib/plugin_table.hpp"

#include "dialogs/dialog_plugin.hpp"
#include "lib/run.hpp"
#include "opener/opener_plugin.hpp"
#include "process_plugin/process_plugin.hpp"
#include "single_instance/single_instance_plugin.hpp"

namespace parvel {

// Order matters: single instance first, so that a second launch ends before anything else
// starts. Then updater, process, opener, key-value store, dialogs.
std::vector<std::unique_ptr<Plugin>> app_plugins() {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<SingleInstancePlugin>(on_second_instance));
    // (updater)
    plugins.push_back(std::make_unique<ProcessPlugin>());
    plugins.push_back(std::make_unique<OpenerPlugin>());
    // (key-value store)
    plugins.push_back(std::make_unique<DialogPlugin>());
    return plugins;
}

}  // namespace parvel
