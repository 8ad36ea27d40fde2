// Installing, starting, checking and updating the local agent service from the page.
export { AgentServiceSection } from "./components/AgentServiceSection";
export { AgentServicePrompts } from "./components/AgentServicePrompts";
export { pageAgentService, pageAutoUpdate, differingAgentFields, getAgentStatus } from "./wiring/pageService";
export { agentInstallProgress } from "./store/installProgress";
export type { InstallProgress, InstallPhase } from "./store/installProgress";
export { differingFields } from "./model/startConfig";

export type { AgentStartConfig, AgentConfigField } from "./model/startConfig";
