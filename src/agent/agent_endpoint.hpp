#pragma once
// The address the agent service listens on, and the probe that asks whether anything answers
// there. The product always uses 127.0.0.1:8787; tests move it to a free port so that they
// never meet a real agent and can run side by side.
#include <chrono>
#include <cstdint>
#include <string>

namespace parvel {

struct AgentEndpoint {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8787;
};

AgentEndpoint agent_endpoint();
// Test seam: every later start, probe and environment uses this endpoint.
void set_agent_endpoint(AgentEndpoint endpoint);

// The time-out of one probe.
inline constexpr std::chrono::milliseconds kAgentProbeTimeout{200};

// True when a TCP connection to the endpoint opens within the probe time-out; the connection
// is closed at once without sending anything.
bool agent_port_answers();

}  // namespace parvel
