#pragma once
// What the page is told about the agent service: installed version, own child, port.
#include <optional>
#include <string>

#include "kit/json_write.hpp"
#include "agent/agent_paths.hpp"

namespace parvel {

struct AgentStatus {
    bool installed = false;
    std::optional<std::string> version;
    bool child_running = false;
    bool port_listening = false;
    // Something this instance did not start holds the agent port.
    bool adopted() const { return port_listening && !child_running; }
};

// The install record and the own child, looked at without waiting.
AgentStatus local_agent_status(const AgentPaths& paths);

// {"installed","version","childRunning","portListening","adopted"} in that order.
Json serialize_agent_status(const AgentStatus& status);

}  // namespace parvel
