#pragma once
// The application as the shell builds and runs it. The run routine (app/run.hpp) collects the
// parts, builds the configuration, and hands both to a shell: the GTK one for the program, an
// in-memory one for tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "config/asset_table.hpp"
#include "config/grants.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

class Dispatcher;

// The compiled-in configuration with the grants and the embedded web files.
struct AppContext {
    config::AppConfig config;
    const config::Grants* grants = nullptr;
    const config::EmbeddedAssetTable* assets = nullptr;
};

// What the application builder collects before the configuration exists.
struct AppParts {
    std::string invoke_key;
    // Shared with the page calls being served (see BridgeRoutes).
    std::shared_ptr<PluginRegistry> plugins = std::make_shared<PluginRegistry>();
    // The shell's facilities that are built beside the plug-ins (paths, images, menus, tray):
    // the shell registers them after its own core ones, before the plug-ins.
    std::vector<std::unique_ptr<Plugin>> facilities;
    std::function<void(ShellApi&)> setup;
    const Dispatcher* commands = nullptr;
};

enum class RunEvent {
    Ready,  // the event loop is about to start; the setup hook has run
    Exit,   // the event loop has ended; the process exits after the handler returns
};

using RunEventHandler = std::function<void(ShellApi&, RunEvent)>;

class App {
public:
    virtual ~App() = default;
    virtual ShellApi& shell() = 0;
    virtual const PluginRegistry& plugins() const = 0;
    // Builds the configured windows.
    virtual Status create_configured_windows() = 0;
    // Runs the setup hook, then the event loop until it ends; then the plug-ins' exit hooks and
    // the exit event. Returns the process's exit code.
    virtual int run(const RunEventHandler& on_run_event) = 0;
    // Once run() has returned: ends the plug-ins, then what the shell holds for its loop. The
    // shell itself stays usable for the calls still being served on the call workers.
    virtual void shut_down() = 0;
};

using AppFactory = std::function<Expected<std::unique_ptr<App>>(AppParts parts, AppContext context)>;

}  // namespace parvel
