#pragma once
// The setup hook: runs once on the main thread when the event loop starts, before any command.
// Migrates the data of the earlier product name, registers the application state, prepares the
// agent's home, then colours and shows the main window. It never fails.
#include "lib/data_migration.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

inline constexpr Rgba kLightBackground{245, 245, 245, 255};
inline constexpr Rgba kDarkBackground{20, 20, 20, 255};

void setup_app(ShellApi& shell, const MigrationOps& ops = {});

// Dark when the window "main" exists and reports the dark theme; light otherwise.
Rgba window_background_color(ShellApi& shell);

}  // namespace parvel
