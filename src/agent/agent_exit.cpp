/*
 * Ends the agent at exit: the own child if one runs, otherwise an installed agent that answers on
 * the port, each within kAgentExitShutdownLimit.
 */
#include "agent/agent_exit.hpp"

#include "agent/agent_child.hpp"
#include "agent/agent_endpoint.hpp"
#include "agent/install_record.hpp"

namespace parvel {

void agent_exit_shutdown(const ShellApi& shell) {
    const auto paths = agent_paths(shell);
    if (!paths) return;
    if (agent_child_running()) {
        stop_agent_child(*paths, kAgentExitShutdownLimit);
        return;
    }
    // Without a valid record there is no executable to run the shutdown with.
    const auto installed = read_current(*paths);
    if (!installed) return;
    if (agent_port_answers())
        run_agent_shutdown(*paths, installed->executable, kAgentExitShutdownLimit);
}

}  // namespace parvel
