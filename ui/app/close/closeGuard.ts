// The shown canvas's part in closing and leaving: its autosave's unwritten change.

import type { CanvasDocument } from "@/canvas";

export interface PendingCloseSave {
  workflowId: string;
  document: CanvasDocument;
}

export interface CanvasCloseGuard {
  /** Writes the pending autosave now. */
  flushSave(): void;
  /** Takes the change the autosave has not written yet; afterwards none is pending. */
  takePendingSave(): PendingCloseSave | null;
  /** Writes a document with its canvas file saved before the answer and brings the manifests' references in line. */
  saveNow(save: PendingCloseSave): Promise<void>;
}

let guard: CanvasCloseGuard | null = null;

/** Called by the canvas view while it is shown; answers the unregistration. */
export function registerCanvasCloseGuard(canvasGuard: CanvasCloseGuard): () => void {
  guard = canvasGuard;
  return () => {
    if (guard === canvasGuard) guard = null;
  };
}

export function currentCloseGuard(): CanvasCloseGuard | null {
  return guard;
}
