// The local agent: its service (install, start, update), its panel and chat on the canvas.
export { AgentPanelHost, AgentPanel, AgentPanelDock, CommandPanel, pageAgentState } from "./panel";
export type { RunState, RunStatus } from "./panel";
export { AgentServiceSection, AgentServicePrompts, pageAgentService, pageAutoUpdate, agentInstallProgress, differingFields } from "./service";
export type { AgentServiceSectionProps, InstallProgress, InstallPhase, AgentStartConfig, AgentConfigField } from "./service";
export { startAgentWindow } from "./wiring/windowStart";
