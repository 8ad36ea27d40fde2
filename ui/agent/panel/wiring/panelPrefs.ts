// The panel's saved preferences (shown, mode, size, place, dock width), kept with the canvas
// settings the canvas view uses so the toolbar's agent item follows them too.

import { useStore } from "zustand";
import { canvasViewSettings, setCanvasSetting } from "@/canvas";
import type { CanvasSettings } from "@/persistence";

export type PanelPrefs = Pick<
  CanvasSettings,
  "showAgentPanel" | "agentPanelMode" | "agentPanelSize" | "agentPanelPosition" | "agentPanelDockWidth"
>;

export function usePanelPref<K extends keyof PanelPrefs>(key: K): PanelPrefs[K] {
  return useStore(canvasViewSettings, (settings) => settings[key]);
}

export const panelPref = <K extends keyof PanelPrefs>(key: K): PanelPrefs[K] => canvasViewSettings.getState()[key];

export function savePanelPref<K extends keyof PanelPrefs>(key: K, value: PanelPrefs[K]): void {
  setCanvasSetting<K>(key, value as CanvasSettings[K]);
}
