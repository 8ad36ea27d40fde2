// Canvas files, one per workflow: a kept handle with automatic saving for the shown workflow, the
// last "data" read or written, and one-off reads through a separate handle.

import { isDesktop, openStore, removeWorkflow, type StoreHandle } from "@/native";
import { reportingHandle } from "./reportingHandle";
import { errorText, forgetFailures, reportStoreResult } from "./saveHealth";
import { CANVAS_DATA_KEY, canvasFilePath } from "./storeKeys";

const handles = new Map<string, StoreHandle>();
const opening = new Map<string, Promise<StoreHandle>>();
const dataCache = new Map<string, unknown>();
/**
 * Per workflow, the last write of "data" under way, settled or not. Each write is sent once the one
 * before has answered: two sent at once may land in either order, and the file would then keep the
 * older document while the page counts the newer one as written.
 */
const dataWrites = new Map<string, Promise<void>>();

async function keptHandle(workflowId: string): Promise<StoreHandle> {
  const kept = handles.get(workflowId);
  if (kept) return kept;
  let pending = opening.get(workflowId);
  if (!pending) {
    pending = openStore(canvasFilePath(workflowId), { autoSave: true }).then(reportingHandle);
    opening.set(workflowId, pending);
  }
  try {
    const handle = await pending;
    handles.set(workflowId, handle);
    return handle;
  } finally {
    opening.delete(workflowId);
  }
}

function forgetHandle(workflowId: string): StoreHandle | undefined {
  const handle = handles.get(workflowId);
  handles.delete(workflowId);
  return handle;
}

/**
 * Opens (or reuses) the workflow's canvas file and reads "data"; on failure the cached data. A failure
 * counts as a failing save until the file opens: nothing the page shows of it reaches the file.
 */
export async function loadCanvasFile(workflowId: string): Promise<unknown> {
  const path = canvasFilePath(workflowId);
  try {
    const handle = await keptHandle(workflowId);
    const [data, exists] = await handle.get(CANVAS_DATA_KEY);
    if (exists) dataCache.set(workflowId, data);
    else dataCache.delete(workflowId);
    reportStoreResult(path, "open", null);
    return exists ? data : undefined;
  } catch (error) {
    forgetHandle(workflowId);
    if (isDesktop()) reportStoreResult(path, "open", errorText(error));
    return dataCache.get(workflowId);
  }
}

/** The kept handle, or null; its writes report their outcome like every store write. */
export function getCanvasHandle(workflowId: string): StoreHandle | null {
  return handles.get(workflowId) ?? null;
}

export function getCachedCanvasData(workflowId: string): unknown {
  return dataCache.get(workflowId);
}

/**
 * Caches the data and writes it through the kept handle. Without `saveNow` the file follows by
 * automatic saving and the returned promise settles at once; with it the file is saved and the
 * promise rejects when that fails, so a caller that must know (closing the window) can tell.
 */
export function setCanvasData(workflowId: string, data: unknown, saveNow = false): Promise<void> {
  dataCache.set(workflowId, data);
  const handle = handles.get(workflowId);
  if (!handle) return Promise.resolve();
  const before = dataWrites.get(workflowId);
  const written = (async () => {
    if (before) await before;
    await handle.set(CANVAS_DATA_KEY, data);
    if (saveNow) await handle.save();
  })();
  const settled = written.catch(() => {});
  dataWrites.set(workflowId, settled);
  void settled.then(() => {
    if (dataWrites.get(workflowId) === settled) dataWrites.delete(workflowId);
  });
  return saveNow ? written : Promise.resolve();
}

/** Reads keys of a canvas file through a separate handle that is closed afterwards. */
export async function readCanvasKeys(workflowId: string, keys: readonly string[]): Promise<Record<string, unknown>> {
  const found: Record<string, unknown> = {};
  let handle: StoreHandle | null = null;
  try {
    handle = await openStore(canvasFilePath(workflowId), { autoSave: false });
    for (const key of keys) {
      const [value, exists] = await handle.get(key);
      if (exists) found[key] = value;
    }
  } catch {
    // Answer what could be read.
  }
  await handle?.close().catch(() => {});
  return found;
}

/**
 * Gives up the canvas file of a project whose creation failed (its first save did not land): its
 * store is emptied before its handle closes, so that nothing of it is written later (by the store's
 * retries or at exit) into a folder no list names, and the folder the save may have made goes.
 */
export async function discardNewCanvasFile(workflowId: string): Promise<void> {
  dataCache.delete(workflowId);
  const handle = forgetHandle(workflowId);
  await handle?.clear().catch(() => {});
  await handle?.close().catch(() => {});
  await removeWorkflow(workflowId).catch(() => {});
  forgetFailures(canvasFilePath(workflowId));
}

/**
 * Forgets the workflow's canvas caches and removes its folder. Rejects with the command's text when
 * the folder stays (another window shows the workflow), so that its entry is not dropped either.
 */
export async function removeWorkflowFiles(workflowId: string): Promise<void> {
  dataCache.delete(workflowId);
  // Closed first, so that no automatic save of the kept handle writes the file back after removal.
  await forgetHandle(workflowId)?.close().catch(() => {});
  await removeWorkflow(workflowId);
  forgetFailures(canvasFilePath(workflowId));
}
