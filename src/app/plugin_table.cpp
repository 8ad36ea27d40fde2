#include "app/plugin_table.hpp"

#include "config/app_config.hpp"
#include "config/backend_base.hpp"
#include "plugins/dialogs/dialog_plugin.hpp"
#include "plugins/store/store_plugin.hpp"
#include "config/app_identity.hpp"
#include "app/run.hpp"
#include "plugins/image/image_plugin.hpp"
#include "plugins/menu/menu_plugin.hpp"
#include "plugins/opener/opener_plugin.hpp"
#include "plugins/path/path_plugin.hpp"
#include "platform/paths.hpp"
#include "plugins/process/process_plugin.hpp"
#include "plugins/tray/tray_plugin.hpp"
#include "plugins/single_instance/single_instance_plugin.hpp"
#include "plugins/updater/http_update_transport.hpp"
#include "plugins/updater/updater_plugin.hpp"
#include "shell/page_script_plugin.hpp"

namespace parvel {

std::vector<std::unique_ptr<Plugin>> shell_facilities() {
    std::vector<std::unique_ptr<Plugin>> facilities;
    facilities.push_back(std::make_unique<PathPlugin>());
    facilities.push_back(std::make_unique<ImagePlugin>());
    // A tray icon's menu is one of the menu plug-in's.
    auto menus = std::make_shared<MenuBook>();
    facilities.push_back(std::make_unique<MenuPlugin>(menus));
    facilities.push_back(std::make_unique<TrayPlugin>(menus));
    return facilities;
}

// Order matters: single instance first, so that a second launch ends before anything else
// starts. Then updater, process, opener, key-value store, dialogs, and the backend's address for
// the pages.
std::vector<std::unique_ptr<Plugin>> app_plugins() {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<SingleInstancePlugin>(on_second_instance));
    // An install replaces the folder of the running executable.
    plugins.push_back(std::make_unique<UpdaterPlugin>(std::make_shared<Updater>(
        updater_config_from(config::updater_settings(), kAppVersion, platform::executable_dir(),
                            platform::temp_dir()),
        std::make_shared<HttpUpdateTransport>())));
    plugins.push_back(std::make_unique<ProcessPlugin>());
    plugins.push_back(std::make_unique<OpenerPlugin>());
    plugins.push_back(std::make_unique<StorePlugin>());
    plugins.push_back(std::make_unique<DialogPlugin>());
    plugins.push_back(std::make_unique<PageScriptPlugin>("backend-base", config::backend_base_page_script()));
    return plugins;
}

}  // namespace parvel
