/*
 * At exit, stops the agent this instance started, or else asks an installed agent that answers on
 * the port to shut down, giving either one kExitShutdownSeconds.
 */
#include "parvel_agent/exit_shutdown.hpp"

#include "parvel_agent/agent_child.hpp"
#include "parvel_agent/install_record.hpp"
#include "platform/tcp_probe.hpp"

namespace parvel {

void stop_agent_at_exit(const ShellApi& shell, std::uint16_t port) {
    auto paths = agent_paths(shell);
    if (!paths) return;
    // The own child takes precedence; the record and port checks below apply only when there is no
    // running child.
    if (agent_child_running()) {
        stop_agent_child(*paths, kExitShutdownSeconds);
        return;
    }
    auto installed = read_current(*paths);
    if (!installed) return;
    // A shutdown run starts only for an agent that accepts a connection within kPortProbeTimeout.
    if (!platform::tcp_connects(kAgentHost, port, kPortProbeTimeout)) return;
    run_agent_shutdown(*paths, installed->exe, kExitShutdownSeconds);
}

}  // namespace parvel
