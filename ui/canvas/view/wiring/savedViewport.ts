// One workflow's viewport in the main store. Only this page's own saves are found: the store reads
// just its fixed keys at start, so another window or a restart opens the workflow fitted.

import { canvasViewportKey, getStoreValue, setStoreValue } from "@/persistence";
import { parseSavedViewport, type Viewport } from "../model/viewport";

export function readSavedViewport(workflowId: string): Viewport | null {
  return parseSavedViewport(getStoreValue(canvasViewportKey(workflowId)));
}

export function writeSavedViewport(workflowId: string, viewport: Viewport): void {
  try {
    setStoreValue(canvasViewportKey(workflowId), { x: viewport.x, y: viewport.y, zoom: viewport.zoom });
  } catch {
    // A failed viewport write is dropped; the view keeps its state.
  }
}
