/**
 * An edit of a node's data that lands in the document while it goes on, so that the autosave keeps
 * it (a text typed for minutes survives a crash), and yet is one history entry when it ends. Its
 * drafts are not recorded, and every entry recorded meanwhile shows the fields as they were before
 * it; its end is recorded from those values, so undoing it puts them back whatever other entries
 * were made meanwhile. While it is open the fields are its own: other writers ask `draftedFieldsOf`.
 */

import type { NodeData } from "../model/types";
import type { CanvasStore, CanvasStoreState } from "./canvasStore";

export interface DraftEdit {
  /** Puts a draft into the node without recording it. */
  draft(patch: Partial<NodeData>): void;
  /** Ends the edit with `patch`: one entry from the node's values before the edit, none when they are the same. */
  finish(patch: Partial<NodeData>): void;
  /** Ends the edit leaving the node as it is, recording nothing. */
  release(): void;
}

/** The node's fields that an open edit holds. */
export function draftedFieldsOf(state: CanvasStoreState, nodeId: string): string[] {
  return Object.keys(state.drafted.get(nodeId) ?? {});
}

/**
 * Starts an edit of the node's `keys`. An edit that outlives a document load does nothing more: the
 * node it began on belongs to the document before.
 */
export function beginDraftEdit(store: CanvasStore, nodeId: string, keys: readonly string[]): DraftEdit {
  const state = store.getState();
  const data = state.nodes.find((node) => node.id === nodeId)?.data;
  const before = Object.fromEntries(keys.map((key) => [key, data?.[key]])) as Partial<NodeData>;
  const load = state.documentLoads;
  let drafted = false;
  let open = true;
  state.beginDrafting(nodeId, before);
  const sameDocument = () => store.getState().documentLoads === load;
  const end = () => {
    const ending = open && sameDocument();
    if (ending) store.getState().endDrafting(nodeId, keys);
    open = false;
    return ending;
  };
  return {
    draft(patch) {
      if (!open || !sameDocument()) return;
      drafted = true;
      store.getState().setDataUntracked(nodeId, patch);
    },
    finish(patch) {
      if (!end()) return;
      // Back to where the edit began, unrecorded, so that the one recorded change starts there.
      if (drafted) store.getState().setDataUntracked(nodeId, before);
      store.getState().updateNodeData(nodeId, patch);
    },
    release() {
      end();
    },
  };
}
