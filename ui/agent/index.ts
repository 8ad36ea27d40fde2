// The local agent: the page's connection to its service and the canvas tools it calls; installing,
// starting and updating the service; the panel and chat on the canvas.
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
export { AgentPanelHost, AgentPanel, AgentPanelDock, CommandPanel, pageAgentState } from "./panel";
export type { RunState, RunStatus } from "./panel";
export { AgentServiceSection, AgentServicePrompts, pageAgentService, pageAutoUpdate, agentInstallProgress, differingFields, differingAgentFields, getAgentStatus } from "./service";
export type { InstallProgress, InstallPhase, AgentStartConfig, AgentConfigField } from "./service";
export { startAgentWindow } from "./wiring/windowStart";
