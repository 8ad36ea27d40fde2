#pragma once
// What the application core uses of the agent service: its paths for the setup hook, the child
// and record helpers, and the shutdown at exit.
#include "agent/agent_child.hpp"     // agent_child_running, stop_agent_child, ...
#include "agent/agent_commands.hpp"  // parvel_agent_commands
#include "agent/agent_exit.hpp"      // agent_exit_shutdown
#include "agent/agent_paths.hpp"     // agent_paths, ensure_agent_home
#include "agent/install_record.hpp"  // read_current
