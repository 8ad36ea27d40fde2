// What the toolbar's compare and agent items reach: the text compare and the agent panel are set
// here by the modules that bring them.

import { createStore } from "zustand/vanilla";

export interface ToolbarActions {
  /** Opens the text compare for the two selected text nodes. */
  openTextCompare: () => void;
  /** Hides the agent panel, or shows it once the agent is ready. */
  toggleAgentPanel: () => void;
  /** The agent service is being updated: the agent item shows a progress ring. */
  agentUpdating: boolean;
}

export const toolbarActions = createStore<ToolbarActions>()(() => ({
  openTextCompare: () => {},
  toggleAgentPanel: () => {},
  agentUpdating: false,
}));

export function setToolbarActions(actions: Partial<ToolbarActions>): void {
  toolbarActions.setState(actions);
}
