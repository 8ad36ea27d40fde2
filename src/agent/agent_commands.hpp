#pragma once
// The page's agent commands: parvel_agent_install, parvel_agent_start, parvel_agent_stop and
// parvel_agent_status.
#include <vector>

#include "command/command.hpp"

namespace parvel {

std::vector<CommandEntry> parvel_agent_commands();

}  // namespace parvel
