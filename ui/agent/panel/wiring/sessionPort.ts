// What the panel and the service control use of the agent connection and the canvas tools.

export { agentConnection, updateAgentWsGate as openAgentGate } from "../../socket/wiring/pageConnection";
export { registerAgentMessageHandlers } from "../../socket/wiring/runReportHandlers";
export { sendChat, cancelRun } from "../../socket/wiring/pageChat";
export { readAgentStatus } from "../../socket/wiring/agentStatus";
export { agentTokenTotals as agentTokens } from "../../tools/store/tokenTotals";
export { nodeReference } from "../../tools/model/nodeReference";
