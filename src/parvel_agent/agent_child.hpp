#pragma once
// The one agent child process this application instance started, and the two ways an agent
// is ended: a "--shutdown" run of the installed executable, and the stop of the own child.
#include <filesystem>

#include "parvel_agent/agent_paths.hpp"
#include "platform/process.hpp"

namespace parvel {

// How often a shutdown run is checked while it is given time.
inline constexpr std::chrono::milliseconds kShutdownCheckInterval{100};

// Adds HOST, PORT and PARVEL_AGENT_HOME on top of the inherited environment.
void set_agent_env(platform::ProcessSpec& spec, const std::filesystem::path& home);

// True while the child in the slot runs; a child that has ended (or cannot be waited on) is
// dropped from the slot.
bool agent_child_running();

// Puts a newly started child into the slot; a record still there is let go without ending it.
void store_agent_child(platform::Process child);

// Starts the executable with "--shutdown" in its folder and gives it `seconds`, checking every
// 100 ms, then ends it by force. Every failure is dropped.
void run_agent_shutdown(const AgentPaths& paths, const std::filesystem::path& exe, int seconds);

// Stops the own child: a shutdown run of the installed agent (when there is a record), then
// the child is ended by force if it still runs. Nothing happens without a running child.
void stop_agent_child(const AgentPaths& paths, int seconds);

}  // namespace parvel
