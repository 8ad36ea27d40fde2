#pragma once
// At exit no agent service is left running: the own child is stopped, and an installed agent
// that answers on its port without being the own child is asked to shut down.
#include <chrono>
#include <cstdint>

#include "parvel_agent/agent_paths.hpp"

namespace parvel {

inline constexpr int kExitShutdownSeconds = 4;
inline constexpr std::chrono::milliseconds kPortProbeTimeout{200};

// Runs on the main thread after the event loop; prints nothing, drops every failure. The port
// is the agent's; tests probe one of their own.
void stop_agent_at_exit(const ShellApi& shell, std::uint16_t port = kAgentPort);

}  // namespace parvel
