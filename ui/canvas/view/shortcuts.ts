// The canvas view's shortcut table bound to its actions on the page's key dispatcher, which runs a
// held key once and leaves text fields alone.

import { registerShortcutTable, type ShortcutEntry } from "@/widgets";
import { handleCopy, handleCut, handlePaste } from "../clipboard";
import { runLayoutCommand, type LayoutCommandId } from "../layout";
import { canvasStore } from "../store/canvasStore";
import { startPageAutosave } from "../wiring";
import { CANVAS_SHORTCUTS } from "./shortcutTable";
import { runViewHook } from "./viewHooks";
import { canvasViewSettings, setCanvasSetting } from "./wiring/viewSettings";

type Toggle = "showSelectionUi" | "hideEdges" | "snapEnabled" | "showMinimap";

const toggle = (key: Toggle) => () => setCanvasSetting(key, !canvasViewSettings.getState()[key]);

const stepThroughHistory = (step: "undo" | "redo") => () => {
  canvasStore.getState()[step]();
  startPageAutosave().flushSave();
};

const layout = (id: LayoutCommandId) => () => runLayoutCommand(id);

const ACTIONS: Readonly<Record<string, (event: KeyboardEvent) => void>> = {
  undo: stepThroughHistory("undo"),
  "redo-shift-z": stepThroughHistory("redo"),
  "redo-y": stepThroughHistory("redo"),
  cut: () => void handleCut(),
  copy: () => void handleCopy(),
  paste: () => void handlePaste(),
  "align-top": layout("align-top"),
  "align-bottom": layout("align-bottom"),
  "align-left": layout("align-left"),
  "align-right": layout("align-right"),
  "match-size": layout("match-size"),
  "match-size-max": layout("match-size-max"),
  distribute: layout("distribute"),
  "toggle-arrangement": layout("toggle-arrangement"),
  // Escape reaches the agent's chat input through its own Escape handler; only Enter acts here.
  "command-panel": (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    runViewHook("command-panel");
  },
  "toggle-tick": toggle("showSelectionUi"),
  "compare-text": () => runViewHook("compare-text"),
  "toggle-edges": toggle("hideEdges"),
  "toggle-snap": toggle("snapEnabled"),
  "toggle-minimap": toggle("showMinimap"),
};

export const CANVAS_SHORTCUT_ENTRIES: readonly ShortcutEntry[] = CANVAS_SHORTCUTS.map((shortcut) => ({
  ...shortcut,
  action: ACTIONS[shortcut.id] ?? (() => {}),
}));

/** Binds the table while the view is shown; answers the unbinding. */
export function registerCanvasShortcuts(): () => void {
  return registerShortcutTable(CANVAS_SHORTCUT_ENTRIES);
}
