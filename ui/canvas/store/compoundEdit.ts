/** Lets several store changes count as one history entry. */

import type { CanvasStore } from "./canvasStore";

export interface CompoundEdit {
  /** Records one entry when the document changed since the edit began, and resumes tracking. */
  commit(): void;
  /** Resumes tracking without recording anything. */
  cancel(): void;
}

/**
 * Starts an edit that spans several changes (a drag from start to stop, for instance).
 * Inside an edit that is already open, this one is absorbed by it: it neither records nor resumes.
 * An edit that outlives a document load is dropped: its snapshot belongs to the document before, and
 * the load already started a fresh history (where another edit may be open by now).
 */
export function beginCompoundEdit(store: CanvasStore): CompoundEdit {
  const state = store.getState();
  if (!state.isTracking) return { commit: () => {}, cancel: () => {} };
  const snapshot = state.takeSnapshot();
  const load = state.documentLoads;
  state.pause();
  let open = true;
  const finish = (record: boolean) => {
    if (!open) return;
    open = false;
    if (store.getState().documentLoads !== load) return;
    if (record) store.getState().commitSnapshot(snapshot);
    store.getState().resume();
  };
  return { commit: () => finish(true), cancel: () => finish(false) };
}

/** Runs `apply` as one history entry; what it changed before failing is still recorded. */
export function compoundEdit<T>(store: CanvasStore, apply: () => T): T {
  const edit = beginCompoundEdit(store);
  try {
    return apply();
  } finally {
    edit.commit();
  }
}
