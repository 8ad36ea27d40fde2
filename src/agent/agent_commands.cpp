/*
 * Maps the four agent commands to handlers that read the call's arguments, resolve the agent paths
 * and hand the work to run_job under a task name. Install and start take their inputs from named
 * arguments, and status combines the locally read status with a check of the agent port.
 */
#include "agent/agent_commands.hpp"

#include "agent/agent_child.hpp"
#include "agent/agent_endpoint.hpp"
#include "agent/agent_install.hpp"
#include "agent/messages.hpp"
#include "agent/agent_start.hpp"
#include "agent/agent_status.hpp"

namespace parvel {
namespace {

// Turns a failed path lookup into a failure of the whole command, so a handler only ever sees
// usable paths.
AgentPaths require_agent_paths(const ShellApi& shell) {
    auto paths = agent_paths(shell);
    if (!paths) fail(paths.error());
    return std::move(*paths);
}

Reply install_command(CommandCall& call) {
    AgentInstallRequest request;
    request.version = call.args.text("version");
    request.url = call.args.text("url");
    request.sha256 = call.args.text("sha256");
    request.size = call.args.unsigned_integer("size");
    // The request is checked before the paths are looked up or the job runs; the check's result is
    // the version id the install task uses.
    const std::string version_id = check_install_request(request);
    const AgentPaths paths = require_agent_paths(call.shell);
    return run_job(agent_text::kInstallTask, [&] {
        return Json(install_agent_task(call.shell, paths, request, version_id));
    });
}

AgentEnvPair read_env_pair(const RecordReader& pair) {
    return {pair.text("name"), pair.text("value")};
}

Reply start_command(CommandCall& call) {
    AgentStartSettings settings;
    settings.api_key = call.args.text("apiKey");
    settings.base_url = call.args.text("baseUrl");
    settings.model = call.args.text("model");
    // An absent envExtra gives an empty list; each record present is read by its name and value
    // fields.
    settings.env_extra =
        call.args.optional_record_list<AgentEnvPair>("envExtra", {"name", "value"}, read_env_pair)
            .value_or(std::vector<AgentEnvPair>{});
    const AgentPaths paths = require_agent_paths(call.shell);
    return run_job(agent_text::kStartTask, [&] { return Json(start_agent(paths, settings)); });
}

Reply stop_command(CommandCall& call) {
    const AgentPaths paths = require_agent_paths(call.shell);
    return run_job(agent_text::kStopTask, [&] {
        stop_agent_child(paths, kAgentShutdownLimit);
        return Json(nullptr);
    });
}

Reply status_command(CommandCall& call) {
    const AgentPaths paths = require_agent_paths(call.shell);
    AgentStatus status = local_agent_status(paths);
    // Only the port check runs as a job; the local status is read before it, outside run_job.
    status.port_listening = run_job(agent_text::kStatusTask, [] { return agent_port_answers(); });
    return serialize_agent_status(status);
}

}  // namespace

std::vector<CommandEntry> parvel_agent_commands() {
    return {
        {"parvel_agent_install", RunMode::Task, install_command},
        {"parvel_agent_start", RunMode::Task, start_command},
        {"parvel_agent_stop", RunMode::Task, stop_command},
        {"parvel_agent_status", RunMode::Task, status_command},
    };
}

}  // namespace parvel
