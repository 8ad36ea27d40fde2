// Showing and hiding the chat input and the panel together. Showing waits for the service to be
// ready (installed, with a key); the shown flag is saved on every change.

import { createStore } from "zustand/vanilla";
import { pageAgentService, pageAutoUpdate } from "../../service";
import { panelPref, savePanelPref } from "./panelPrefs";

/** Asks the chat input for the keyboard focus; the input listens while it is mounted. */
export const inputFocusRequests = createStore<number>()(() => 0);

function setShown(shown: boolean): void {
  savePanelPref("showAgentPanel", shown);
  if (!shown) void pageAutoUpdate.applyPendingUpdate();
}

export async function openAgentPanel(): Promise<void> {
  if (await pageAgentService.ensureAgentReady()) setShown(true);
}

export function hideAgentPanel(): void {
  setShown(false);
}

export function toggleAgentPanel(): void {
  if (panelPref("showAgentPanel")) hideAgentPanel();
  else void openAgentPanel();
}

/** The "command-panel" shortcut: focus the input when shown, else open. */
export function commandPanelShortcut(): void {
  if (panelPref("showAgentPanel")) inputFocusRequests.setState(inputFocusRequests.getState() + 1, true);
  else void openAgentPanel();
}

/** A canvas mounted with the panel shown: hide it for good when the service is not ready. */
export async function checkOnCanvasMount(): Promise<void> {
  if (!panelPref("showAgentPanel")) return;
  if (!(await pageAgentService.ensureAgentReady())) hideAgentPanel();
}

/** While the panel is shown: the panel's service and update checks. */
export function runPanelOpenChecks(): void {
  void pageAgentService.checkAgentService("panel");
  void pageAutoUpdate.checkForUpdate("panel-open");
}
