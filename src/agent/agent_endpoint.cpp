/*
 * Keeps one process-wide agent endpoint behind a mutex. Readers get a copy while a test may
 * replace it. The probe copies the endpoint first, so the lock is not held during its connect of
 * up to 200 ms.
 */
#include "agent/agent_endpoint.hpp"

#include <mutex>

#include "platform/tcp_probe.hpp"

namespace parvel {
namespace {

std::mutex& endpoint_mutex() {
    static std::mutex mutex;
    return mutex;
}

AgentEndpoint& endpoint_slot() {
    static AgentEndpoint endpoint;
    return endpoint;
}

}  // namespace

AgentEndpoint agent_endpoint() {
    std::lock_guard lock(endpoint_mutex());
    return endpoint_slot();
}

void set_agent_endpoint(AgentEndpoint endpoint) {
    std::lock_guard lock(endpoint_mutex());
    endpoint_slot() = std::move(endpoint);
}

bool agent_port_answers() {
    const AgentEndpoint endpoint = agent_endpoint();
    return platform::tcp_connects(endpoint.host, endpoint.port, kAgentProbeTimeout);
}

}  // namespace parvel
