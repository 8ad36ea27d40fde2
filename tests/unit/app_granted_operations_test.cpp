#include <gtest/gtest.h>

#include "app/plugin_table.hpp"
#include "config/app_config.hpp"
#include "config/grants.hpp"
#include "plugins/updater/update_transport.hpp"
#include "plugins/updater/updater_plugin.hpp"
#include "shell/core_plugins.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/plugin_call.hpp"

namespace parvel {
namespace {

// The updater as shipped, but without the network: a check fails at once.
class OfflineTransport final : public UpdateTransport {
public:
    ManifestAnswer fetch_manifest(const std::string&) override { fail("offline"); }
    void download_package(const std::string&, const PackageReceiver&) override { fail("offline"); }
};

// The plug-ins the program registers: the shell's own, its facilities, then the application's.
PluginRegistry shipped_plugins() {
    PluginRegistry registry;
    for (auto& plugin : core_plugins(config::app_config())) registry.add(std::move(plugin));
    for (auto& plugin : shell_facilities()) registry.add(std::move(plugin));
    for (auto& plugin : app_plugins()) {
        if (plugin->name() == "updater") {
            plugin = std::make_unique<UpdaterPlugin>(std::make_shared<Updater>(
                UpdaterConfig{.current_version = "0.0.1"}, std::make_shared<OfflineTransport>()));
        }
        registry.add(std::move(plugin));
    }
    return registry;
}

bool is_not_found(const Answer& answer) {
    return answer.kind == Answer::Kind::Error &&
           (answer.text.starts_with("plugin ") || answer.text.starts_with("command ")) &&
           answer.text.find(" not found") != std::string::npos;
}

// Every operation a window is granted reaches a command: it may refuse its (missing) arguments or
// fail, but never as an operation that does not exist.
TEST(GrantedOperations, EveryGrantedOperationIsACommand) {
    for (const char* label : {"main", "wf-wf-1", "login-window", "fullscreen-window"}) {
        const auto operations = config::app_grants().operations_for(label);
        ASSERT_FALSE(operations.empty()) << label;
        for (std::string_view operation : operations) {
            MemoryShell shell;
            ASSERT_TRUE(shell.create_window(WindowBuilder(label, "index.html").setup()));
            const PluginRegistry registry = shipped_plugins();
            const std::string command = "plugin:" + std::string(operation);
            const Answer answer = test::call_plugin(registry, shell, label, command, "{}");
            EXPECT_FALSE(is_not_found(answer)) << label << " x " << operation << ": " << answer.text;
        }
    }
}

}  // namespace
}  // namespace parvel
