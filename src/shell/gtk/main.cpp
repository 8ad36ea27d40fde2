// The program: the desktop application on the GTK shell. "--automation" lets WebKitWebDriver
// drive every window (end-to-end tests).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/context.hpp"
#include "lib/run.hpp"
#include "shell/gtk/gtk_shell.hpp"

// Any argument equal to "--automation" turns automation on. argc and argv are captured by
// reference so gtk_init_check can take its own options from them. The display is opened inside
// build_app, so a missing display becomes a failure of the build. run's result becomes the exit
// status.
int main(int argc, char** argv) {
    parvel::gtk::ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    parvel::RunDeps deps;
    deps.spawn_config_thread = parvel::spawn_named_config_thread;
    deps.generate_context = [] { return parvel::config::generate_context(parvel::config::app_assets()); };
    deps.build_app = [options, &argc, &argv](parvel::AppParts parts,
                                             parvel::AppContext context) -> parvel::Expected<std::unique_ptr<parvel::App>> {
        if (!gtk_init_check(&argc, &argv)) return parvel::Failure{"cannot open the display"};
        return parvel::gtk::GtkShell::build(std::move(parts), std::move(context), options);
    };
    std::exit(parvel::run(deps));
}
