/** What the layout commands act on and report to; tests hand in their own store and recorders. */

import { showToast } from "@/widgets";
import { canvasStore, type CanvasStore } from "../store/canvasStore";
import { currentCanvasView } from "../view/viewApi";

export type NoticeKind = "info" | "warning" | "error";

export interface LayoutContext {
  store: CanvasStore;
  notify(kind: NoticeKind, message: string): void;
  /** Saves the canvas now, for commands whose result should not wait for the autosave. */
  saveNow(): void;
}

export function pageLayoutContext(): LayoutContext {
  return {
    store: canvasStore,
    notify: (kind, message) => void showToast(kind, message),
    // The save reports its own failures; nothing is left to do here when one fails.
    saveNow: () => void currentCanvasView()?.flushSave().catch(() => {}),
  };
}
