// Parts of the screen that other areas provide: the About panel and the agent service's status
// bar with what it knows. The application page fills them; each has a plain default.

import type { ComponentType } from "react";
import type { AiAdvancedKey, AiSettings } from "../wiring/records";

export type AgentField = "apiKey" | "baseUrl" | "model" | AiAdvancedKey;

export interface SettingsSlots {
  AboutPanel: ComponentType | null;
  /** The status bar at the top of the AI tab, comparing the running service with the saved settings. */
  AgentServiceSection: ComponentType<{ savedAi: AiSettings }> | null;
  /** The saved fields the running service does not use yet. */
  differingAgentFields: (saved: AiSettings) => ReadonlySet<AgentField>;
  /** The service's status; null when unknown. */
  getAgentStatus: () => Promise<{ installed: boolean } | null>;
}

export const settingsSlots: SettingsSlots = {
  AboutPanel: null,
  AgentServiceSection: null,
  differingAgentFields: () => new Set(),
  getAgentStatus: async () => null,
};

export function fillSettingsSlots(filled: Partial<SettingsSlots>): void {
  Object.assign(settingsSlots, filled);
}
