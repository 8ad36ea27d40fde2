#pragma once
// The agent child slot: the one agent process this application instance started, and the two
// ways an agent is ended: a shutdown run of the installed executable, and the stop of the own
// child. None of these report failures; an agent that cannot be reached is simply not there.
#include <chrono>
#include <filesystem>

#include "agent/agent_paths.hpp"
#include "platform/process.hpp"

namespace parvel {

// Limits the callers give a shutdown run.
inline constexpr std::chrono::seconds kAgentShutdownLimit{6};
inline constexpr std::chrono::seconds kAgentExitShutdownLimit{4};
// How often a shutdown run is looked at while it is given time.
inline constexpr std::chrono::milliseconds kShutdownCheckInterval{100};

// True while the child in the slot runs. A child that has ended, or cannot be waited on, is
// dropped from the slot.
bool agent_child_running();

// Puts a newly started child into the slot. A record still there is dropped without ending its
// process.
void store_agent_child(platform::Process child);

// The variables every agent run gets on top of the application's environment: HOST, PORT (the
// agent endpoint) and PARVEL_AGENT_HOME.
void set_agent_env(platform::ProcessSetup& setup, const std::filesystem::path& home);

// Runs `executable --shutdown`, which stops whatever agent listens on the agent port, and gives
// it `limit` (checked every kShutdownCheckInterval) before ending it by force.
void run_agent_shutdown(const AgentPaths& paths, const std::filesystem::path& executable,
                        std::chrono::seconds limit);

// Stops the own child, if one runs: a shutdown run of the installed executable (when the
// install record names one), then the child is killed if it still runs, and the slot emptied.
void stop_agent_child(const AgentPaths& paths, std::chrono::seconds limit);

}  // namespace parvel
