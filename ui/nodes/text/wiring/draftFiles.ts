// The files an editing session of a stored text leaves: each draft that lands is a new file that
// the node names until the next one lands, and a 10-minute session on a 6 MB text left up to 300 of
// them (1.8 GB) until the folder sweep moved them to its trash. A file a draft of the session made is
// deleted once nothing names it any more: not the node, which has moved on, nor any node of the
// canvas, its undo history or a copied payload, nor a session that began from it; and only once
// the canvas file names what the node names now, so that a crash at any moment leaves the canvas
// file naming a file that is there. When unsure, a file is kept (the sweep moves it away later).

import { canvasStore, collectKeepMd5s, pageAutosave, pageMediaRegisters, pastablePayloads, type MediaRef } from "@/canvas";

/** The stored files that open sessions began from, each with how many began from it. */
const sessionStarts = new Map<string, number>();

export interface DraftFiles {
  /** A draft's save answered this file. */
  stored(file: MediaRef): void;
  /** Deletes the files the session's drafts made that nothing names any more. Runs while no save of the node does. */
  discardUnnamed(): Promise<void>;
  /** The session is over: the file it began from counts as its start no more. */
  end(): void;
}

/** The MD5s the page names: the canvas and its undo history, and what a paste could bring back. */
async function namedMd5s(): Promise<Set<string>> {
  const named = new Set<string>();
  for (const payload of await pastablePayloads()) {
    try {
      collectKeepMd5s(JSON.parse(payload), named);
    } catch {
      // A payload that is not JSON names no file.
    }
  }
  const { nodes, edges, pastStates, futureStates } = canvasStore.getState();
  // History states share their unchanged nodes: each is read once.
  const seen = new Set<object>();
  for (const list of [nodes, ...pastStates.map((state) => state.nodes), ...futureStates.map((state) => state.nodes)]) {
    for (const node of list) {
      if (seen.has(node)) continue;
      seen.add(node);
      collectKeepMd5s(node, named);
    }
  }
  collectKeepMd5s(edges, named);
  return named;
}

/** `nodeFile` answers the file the edited node names now. */
export function trackDraftFiles(workflowId: string, opened: MediaRef, nodeFile: () => MediaRef | null): DraftFiles {
  const scripts = pageMediaRegisters.script;
  // A file the workflow held before the session is none of its drafts', whoever names it.
  const heldBefore = new Set(scripts.getManifest(workflowId).map((entry) => entry.md5));
  const made = new Map<string, MediaRef>();
  const documentLoad = canvasStore.getState().documentLoads;
  sessionStarts.set(opened.md5, (sessionStarts.get(opened.md5) ?? 0) + 1);

  const shown = () => {
    const state = canvasStore.getState();
    return state.workflowId === workflowId && state.documentLoads === documentLoad;
  };
  const unnamedByNode = () => [...made.values()].filter((file) => file.md5 !== nodeFile()?.md5);

  return {
    stored(file) {
      if (file.md5 !== opened.md5 && !heldBefore.has(file.md5)) made.set(file.md5, file);
    },

    async discardUnnamed() {
      const autosave = pageAutosave();
      if (unnamedByNode().length === 0 || !shown() || !autosave) return;
      let named: Set<string>;
      try {
        if (!(await autosave.saveShownNow())) return;
        named = await namedMd5s();
      } catch {
        return; // the canvas file not saved, or the clipboard not read
      }
      for (const file of unnamedByNode()) {
        // What stores a file of the same content would name it; a workflow no longer shown is the sweep's.
        if (!shown() || scripts.isStoring(workflowId)) return;
        if (named.has(file.md5) || sessionStarts.has(file.md5)) continue;
        try {
          await scripts.removeEntry(workflowId, file.md5);
          made.delete(file.md5);
        } catch {
          // Kept; the folder sweep moves it away later.
        }
      }
    },

    end() {
      const count = (sessionStarts.get(opened.md5) ?? 1) - 1;
      if (count > 0) sessionStarts.set(opened.md5, count);
      else sessionStarts.delete(opened.md5);
    },
  };
}
