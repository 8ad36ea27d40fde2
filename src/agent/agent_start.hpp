#pragma once
// Starting the installed agent service as a hidden child with the user's model settings, and
// waiting until it accepts connections on the agent port.
#include <chrono>
#include <string>
#include <vector>

#include "agent/agent_paths.hpp"

namespace parvel {

struct AgentEnvPair {
    std::string name;
    std::string value;
};

struct AgentStartSettings {
    std::string api_key;
    std::string base_url;
    std::string model;
    std::vector<AgentEnvPair> env_extra;
};

// How long a started service gets to answer on its port, and how often it is looked at.
inline constexpr std::chrono::seconds kAgentReadyLimit{20};
inline constexpr std::chrono::milliseconds kAgentReadyInterval{400};
// How long a foreign agent on the port gets to leave after its shutdown run.
inline constexpr std::chrono::seconds kAgentPortFreeLimit{6};
inline constexpr std::chrono::milliseconds kAgentPortFreeInterval{200};

// Starts the agent unless the own child already runs. Answers "started" or "already-running";
// fails with the message for the user. Blocks for up to the shutdown run of a foreign agent, the
// wait for the port to free and the readiness wait.
std::string start_agent(const AgentPaths& paths, const AgentStartSettings& settings);

}  // namespace parvel
