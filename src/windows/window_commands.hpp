#pragma once
// The window commands of the application core, for the command table.
#include <vector>

#include "command/command.hpp"

namespace parvel {

std::vector<CommandEntry> window_cmds_commands();

}  // namespace parvel
