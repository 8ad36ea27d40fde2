// The two prompts the service control may ask for: a missing API key and a missing installation.
// A request opens a closed prompt; an open one stays as it is.

import { createStore } from "zustand/vanilla";

export type AgentPrompt = "missingKey" | "notInstalled";

export const agentPrompts = createStore<Record<AgentPrompt, boolean>>()(() => ({ missingKey: false, notInstalled: false }));

export function requestAgentPrompt(prompt: AgentPrompt): void {
  if (!agentPrompts.getState()[prompt]) agentPrompts.setState({ [prompt]: true });
}

export function dismissAgentPrompt(prompt: AgentPrompt): void {
  agentPrompts.setState({ [prompt]: false });
}
