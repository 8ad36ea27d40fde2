#pragma once
// What the application core uses of the agent service: its paths for the setup hook, the child
// and record helpers, and the shutdown at exit.
#include "parvel_agent/agent_child.hpp"     // agent_child_running, stop_agent_child, ...
#include "parvel_agent/agent_commands.hpp"  // parvel_agent_commands
#include "parvel_agent/agent_exit.hpp"      // agent_exit_shutdown
#include "parvel_agent/agent_paths.hpp"     // agent_paths, ensure_agent_home
#include "parvel_agent/install_record.hpp"  // read_current
