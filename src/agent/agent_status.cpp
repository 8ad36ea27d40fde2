/*
 * Builds the page's status from the install record and the own child without probing the port.
 * port_listening stays false here, so adopted() is false unless a caller sets it.
 */
#include "agent/agent_status.hpp"

#include "agent/agent_child.hpp"
#include "agent/install_record.hpp"

namespace parvel {

AgentStatus local_agent_status(const AgentPaths& paths) {
    AgentStatus status;
    if (auto installed = read_current(paths)) {
        status.installed = true;
        status.version = installed->record.version;
    }
    status.child_running = agent_child_running();
    return status;
}

Json serialize_agent_status(const AgentStatus& status) {
    Json json = Json::object();
    json["installed"] = status.installed;
    // A missing version is sent as JSON null, so all five keys are always present.
    json["version"] = status.version ? Json(*status.version) : Json(nullptr);
    json["childRunning"] = status.child_running;
    json["portListening"] = status.port_listening;
    json["adopted"] = status.adopted();
    return json;
}

}  // namespace parvel
