// The application page's canvas services: its media registers on the kept canvas files and native
// commands, the autosave into the workflow index, and the loading of a workflow into the canvas store.

import { getCanvasHandle, loadCanvasFile } from "@/persistence";
import { startCanvasAutosave, type CanvasAutosave } from "../file/autosave";
import { createMediaRegisters, initRegisters } from "../file/mediaRegisters";
import { prepareWorkflow, readStoredDocument, showWorkflow } from "../file/workflowLoading";
import { hasRepairs } from "../model/loadRepairs";
import { canvasStore } from "../store/canvasStore";
import { keptCanvasFileAccess } from "./canvasFileAccess";
import { isDocumentFromFile, recordDocumentSource } from "./documentSource";
import { nativeMediaCommands } from "./mediaCommands";
import { keepOriginalCanvasFile, showLoadRepairs, type KeptOriginal } from "./repairedLoad";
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

/** How long a workflow whose canvas file could not be opened waits before the next try. */
export const CANVAS_REOPEN_DELAY_MS = 2000;

const reopenTimers = new Map<string, ReturnType<typeof setTimeout>>();

/**
 * Opens the workflow's canvas file (keeping its handle), reads its manifests, and shows its stored
 * document in the canvas store. Loading counts as a change, so a running autosave writes it back:
 * when reading had to repair the document, the file as it was is copied aside first and the user is
 * told what was repaired. When the file cannot be opened, the canvas shows what the page has (or
 * nothing) and nothing of it is saved; the file is tried again while the workflow is shown, and its
 * document replaces the shown one once it opens.
 */
export async function openWorkflowInCanvas(workflowId: string): Promise<void> {
  const stored = await prepareWorkflow(workflowId, loadCanvasFile, pageMediaRegisters);
  await showStored(workflowId, stored);
}

async function showStored(workflowId: string, stored: unknown): Promise<void> {
  const fromFile = getCanvasHandle(workflowId) !== null;
  const { document, repairs } = readStoredDocument(stored);
  // A document that does not come from the file is never written, so it needs no copy.
  const repaired = fromFile && hasRepairs(repairs);
  const original: KeptOriginal | null = repaired ? await keepOriginalCanvasFile(workflowId) : null;
  recordDocumentSource(workflowId, fromFile, original?.kept ?? true);
  await showWorkflow(canvasStore, pageMediaRegisters, workflowId, document);
  if (original) showLoadRepairs(workflowId, repairs, original);
  if (!fromFile) reopenLater(workflowId);
}

function reopenLater(workflowId: string): void {
  clearTimeout(reopenTimers.get(workflowId));
  reopenTimers.set(
    workflowId,
    setTimeout(() => {
      reopenTimers.delete(workflowId);
      void reopen(workflowId);
    }, CANVAS_REOPEN_DELAY_MS),
  );
}

/** The canvas still shows the workflow's document that did not come from its file. */
function awaitingFile(workflowId: string): boolean {
  return canvasStore.getState().workflowId === workflowId && !isDocumentFromFile(workflowId);
}

async function reopen(workflowId: string): Promise<void> {
  if (!awaitingFile(workflowId)) return;
  const stored = await prepareWorkflow(workflowId, loadCanvasFile, pageMediaRegisters);
  if (!awaitingFile(workflowId)) return;
  if (getCanvasHandle(workflowId) === null) reopenLater(workflowId);
  else await showStored(workflowId, stored);
}

/** Reads the workflow's four manifests through its kept canvas file, in parallel. */
export function loadWorkflowManifests(workflowId: string): Promise<void> {
  return initRegisters(pageMediaRegisters, workflowId);
}
