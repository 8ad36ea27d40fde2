// The application page's canvas services: its media registers on the kept canvas files and native
// commands, the autosave into the workflow index, and the loading of a workflow into the canvas store.

import { loadCanvasFile } from "@/persistence";
import { startCanvasAutosave, type CanvasAutosave } from "../file/autosave";
import { createMediaRegisters } from "../file/mediaRegisters";
import { prepareWorkflow, showWorkflow } from "../file/workflowLoading";
import { canvasStore } from "../store/canvasStore";
import { keptCanvasFileAccess } from "./canvasFileAccess";
import { nativeMediaCommands } from "./mediaCommands";
import { workflowIndexSaveTarget } from "./saveTarget";

export const pageMediaRegisters = createMediaRegisters({
  files: keptCanvasFileAccess,
  commands: nativeMediaCommands,
});

let autosave: CanvasAutosave | null = null;

/** Starts following the canvas store once per page; later calls answer the running autosave. */
export function startPageAutosave(): CanvasAutosave {
  autosave ??= startCanvasAutosave({
    store: canvasStore,
    target: workflowIndexSaveTarget,
    registers: pageMediaRegisters,
  });
  return autosave;
}

/** The page's autosave, or null before it started. */
export function pageAutosave(): CanvasAutosave | null {
  return autosave;
}

/**
 * Opens the workflow's canvas file (keeping its handle), reads its manifests, and shows its stored
 * document in the canvas store. Loading counts as a change, so a running autosave writes it back.
 */
export async function openWorkflowInCanvas(workflowId: string): Promise<void> {
  const stored = await prepareWorkflow(workflowId, loadCanvasFile, pageMediaRegisters);
  await showWorkflow(canvasStore, pageMediaRegisters, workflowId, stored);
}
