/*
 * Runs the start-up steps in order: migration, application state, agent home, then colouring and
 * showing the main window.
 */
#include "app/setup.hpp"

#include <system_error>

#include "agent/agent_paths.hpp"
#include "workflow/app_state.hpp"

namespace parvel {
namespace fs = std::filesystem;

void setup_app(ShellApi& shell, const MigrationOps& ops) {
    if (auto data_dir = shell.app_data_dir()) {
        // The store renames run only when the migration accepted the folder name.
        if (migrate_legacy_data_dir(*data_dir, ops)) rename_legacy_stores(*data_dir, ops.print);
    }
    shell.manage_app_state(std::make_unique<AppState>());
    ensure_agent_home(shell);
    WindowHandle main = shell.get_window("main");
    if (!main) return;
    const Rgba color = window_background_color(shell);
    if (main->set_background_color(color)) (void)main->set_webview_background_color(color);
    // A failed show is only logged, so setup never fails.
    if (Status shown = main->show(); !shown) ops.print("[startup] 主窗口 show 失败: " + shown.error());
}

}  // namespace parvel
