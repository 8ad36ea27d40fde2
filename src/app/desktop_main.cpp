// The program: the desktop application on the GTK shell. "--automation" lets WebKitWebDriver
// drive every window (end-to-end tests).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/context.hpp"
#include "app/run.hpp"
#include "plugins/dialogs/scripted_dialogs.hpp"
#include "shell/gtk/gtk_dialogs.hpp"
#include "shell/gtk/gtk_shell.hpp"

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

}  // namespace

int main(int argc, char** argv) {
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
        auto app = parvel::gtk::GtkShell::build(std::move(parts), std::move(context), options);
        if (app) install_dialogs((*app)->shell());
        return app;
    };
    std::exit(parvel::run(deps));
}
