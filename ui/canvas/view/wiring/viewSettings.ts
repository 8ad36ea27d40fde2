// The canvas settings as the canvas view uses them: read once when a view is created, changed by the
// view and its controls, and written back one key at a time over the current stored settings, so a
// change the settings screen made meanwhile to another key is kept.

import { createStore } from "zustand/vanilla";
import { defaultSettings, getSettings, saveSettings, setUpstreamDisplay, type CanvasSettings } from "@/persistence";

// Starts from the defaults: the stores may not be read yet when this module loads.
export const canvasViewSettings = createStore<CanvasSettings>()(() => defaultSettings().canvas);

/** Re-reads the stored canvas settings; the view calls it when it is created. */
export function reloadCanvasViewSettings(): void {
  canvasViewSettings.setState(getSettings().canvas, true);
}

export function setCanvasSetting<K extends keyof CanvasSettings>(key: K, value: CanvasSettings[K]): void {
  canvasViewSettings.setState({ [key]: value } as Pick<CanvasSettings, K>);
  if (key === "upstreamDisplay") {
    // Every reader of this one follows it at once.
    setUpstreamDisplay(value as CanvasSettings["upstreamDisplay"]);
    return;
  }
  try {
    const settings = getSettings();
    saveSettings({ ...settings, canvas: { ...settings.canvas, [key]: value } });
  } catch {
    // A failed settings write is dropped; the view keeps its state.
  }
}
