// The program: the desktop application on the GTK shell. "--automation" lets WebKitWebDriver
// drive every window (end-to-end tests).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/context.hpp"
#include "app/run.hpp"
#include "gtk_platform/install_gtk_clipboard.hpp"
#include "plugins/dialogs/scripted_dialogs.hpp"
#include "gtk_shell/drop_seam.hpp"
#include "plugins/menu/menu_presenter.hpp"
#include "plugins/tray/tray_host.hpp"
#include "gtk_shell/gtk_dialogs.hpp"
#include "gtk_shell/gtk_menus.hpp"
#include "gtk_shell/gtk_shell.hpp"
#include "gtk_shell/gtk_tray.hpp"
#if PARVEL_TEST_SEAMS
#include "agent/agent_endpoint.hpp"
#include "config/test_overrides.hpp"
#include "shell/page_script_plugin.hpp"
#endif

namespace {

// The dialogs of the program: GTK's, or in builds with test seams the scripted answers that a
// test names in the environment.
void install_dialogs(parvel::ShellApi& shell) {
#if PARVEL_TEST_SEAMS
    if (auto scripted = parvel::scripted_dialogs_from_env()) {
        std::fprintf(stderr, "[dialogs] answering dialogs from the script named by %s\n", parvel::kDialogScriptEnv);
        parvel::set_dialog_backend(std::move(scripted));
        return;
    }
#endif
    parvel::set_dialog_backend(std::make_shared<parvel::gtk::GtkDialogs>(shell));
}

// Builds with test seams take endpoint overrides from the environment: the updater's and the
// agent's before the plug-ins are made, and every page gets them through a script of its own.
void take_test_overrides() {
#if PARVEL_TEST_SEAMS
    parvel::config::set_test_overrides(parvel::config::test_overrides_from_env());
    if (const auto port = parvel::config::test_overrides().agent_port; port != 0)
        parvel::set_agent_endpoint(parvel::AgentEndpoint{"127.0.0.1", port});
#endif
}

void hand_test_overrides_to_pages([[maybe_unused]] parvel::AppParts& parts) {
#if PARVEL_TEST_SEAMS
    if (auto script = parvel::config::test_overrides_page_script(); !script.empty())
        parts.plugins->add(std::make_unique<parvel::PageScriptPlugin>("test-overrides", std::move(script)));
    if (auto script = parvel::config::agent_port_page_script(); !script.empty())
        parts.plugins->add(std::make_unique<parvel::PageScriptPlugin>("agent-port", std::move(script)));
#endif
}

}  // namespace

int main(int argc, char** argv) {
    take_test_overrides();
    parvel::gtk::ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    parvel::RunDeps deps;
    deps.spawn_config_thread = parvel::spawn_named_config_thread;
    deps.generate_context = [] { return parvel::generate_context(parvel::config::app_assets()); };
    deps.build_app = [options, &argc, &argv](parvel::AppParts parts,
                                             parvel::AppContext context) -> parvel::Expected<std::unique_ptr<parvel::App>> {
        if (!gtk_init_check(&argc, &argv)) return parvel::Failure{"cannot open the display"};
        // The clipboard commands and image decoding use the display's clipboard from here on.
        parvel::install_gtk_clipboard();
        hand_test_overrides_to_pages(parts);
        auto app = parvel::gtk::GtkShell::build(std::move(parts), std::move(context), options);
        if (app) {
            install_dialogs((*app)->shell());
            parvel::set_menu_presenter(std::make_shared<parvel::gtk::GtkMenus>((*app)->shell()));
            parvel::set_tray_host(std::make_shared<parvel::gtk::GtkTray>());
#if PARVEL_TEST_SEAMS
            parvel::gtk::install_drop_seam((*app)->shell());
#endif
        }
        return app;
    };
    std::exit(parvel::run(deps));
}
