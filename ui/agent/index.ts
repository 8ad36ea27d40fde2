// The agent: the page's connection to the local agent service and the canvas tools it calls.
export { updateAgentWsGate, initWebSocket, session, agentConnection } from "./socket/wiring/pageConnection";
export { registerAgentMessageHandlers } from "./socket/wiring/runReportHandlers";
export { sendChat, cancelRun } from "./socket/wiring/pageChat";
export { readAgentStatus } from "./socket/wiring/agentStatus";
export type { AgentConnectionState, AgentSession, AgentSocket } from "./socket/connection";
export type { UserChatMessage, ToolErrorCode } from "./socket/model/outgoing";
export { agentTokenTotals } from "./tools/store/tokenTotals";
export type { TokenTotals } from "./tools/store/tokenTotals";
export { nodeReference } from "./tools/model/nodeReference";
export type { NodeReference } from "./tools/model/nodeReference";
