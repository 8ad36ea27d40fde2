#pragma once
// The setup hook: runs once on the main thread when the event loop starts, before any command.
// Migrates the data of the earlier product name, registers the application state, prepares the
// agent's home, then colours and shows the main window. It never fails.
#include "app/data_migration.hpp"
#include "shell/shell_api.hpp"
#include "windows/window_background.hpp"

namespace parvel {

void setup_app(ShellApi& shell, const MigrationOps& ops = {});

}  // namespace parvel
