// The agent panel: run state, transcript, sounds and the chat input on the canvas.
export { AgentPanelHost } from "./components/AgentPanelHost";
export { AgentPanel } from "./components/AgentPanel";
export { AgentPanelDock } from "./components/AgentPanelDock";
export { CommandPanel } from "./components/CommandPanel";
export { pageAgentState } from "./wiring/pageAgentState";
export type { RunState } from "./store/agentState";
export type { RunStatus } from "./model/runStatus";
