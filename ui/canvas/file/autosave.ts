/**
 * Writes the shown workflow's canvas 800 ms after its last change, and with it the media
 * reference counts and the workflow's statistics and cover. Changes that keep coming faster than
 * that (an agent run) would hold the file back until they pause, and a crash would lose the whole
 * run: a change waits at most AUTOSAVE_MAX_WAIT_MS.
 */

import type { CanvasDocument } from "../model/types";
import type { CanvasStore, CanvasStoreState } from "../store/canvasStore";
import { MEDIA_KIND_ORDER } from "@/nodes/kinds";
import type { MediaRegisters } from "./mediaRegisters";
import { toSavedDocument, type SavedCanvasDocument } from "./savedForm";
import { computeWorkflowStats, pickCover, type WorkflowCover, type WorkflowStats } from "./workflowStats";

export const AUTOSAVE_DELAY_MS = 800;
export const AUTOSAVE_MAX_WAIT_MS = 5000;

/** The workflow index operations a save goes through. */
export interface CanvasSaveTarget {
  /** Workflows that left the index are never written again. */
  hasWorkflow(workflowId: string): boolean;
  /**
   * Why the workflow's shown document must not be written, or null. A document that did not come
   * from its file is refused: neither it nor its statistics and cover may replace what is stored.
   */
  saveRefusal(workflowId: string): string | null;
  /** Writes the document into the canvas file and moves the entry's update time. */
  saveWorkflow(workflowId: string, document: SavedCanvasDocument): void;
  /** As saveWorkflow, but the file is saved before the answer. */
  saveWorkflowAsync(workflowId: string, document: SavedCanvasDocument): Promise<void>;
  setWorkflowStats(workflowId: string, stats: WorkflowStats, cover: WorkflowCover | undefined): void;
}

export interface CanvasAutosave {
  /** Saves the pending change now; nothing happens when none is pending. */
  flushSave(): void;
  /**
   * Saves the pending change with the file written before the answer; failures reach the caller, and
   * so does a refused save (the document did not come from its file).
   */
  flushSaveAsync(): Promise<void>;
  /**
   * Writes the shown document into its file now, pending or not, and settles once the file is saved:
   * true then, false when the workflow is saved nowhere (it left the index). A refused save rejects
   * as flushSaveAsync does.
   */
  saveShownNow(): Promise<boolean>;
  /** Takes the change not saved yet out of the autosave (its timer stops); null when none. */
  takePendingSave(): PendingSave | null;
  /** Saves a taken change as flushSaveAsync does. */
  saveNow(save: PendingSave | null): Promise<void>;
  /** Counts as a change without one in the store, as the canvas view's appearance does. */
  markChanged(): void;
  hasPendingSave(): boolean;
  stop(): void;
}

export interface PendingSave {
  workflowId: string;
  document: CanvasDocument;
}

export function startCanvasAutosave(options: {
  store: CanvasStore;
  target: CanvasSaveTarget;
  registers: MediaRegisters;
  delayMs?: number;
  maxWaitMs?: number;
}): CanvasAutosave {
  const { store, target, registers, delayMs = AUTOSAVE_DELAY_MS, maxWaitMs = AUTOSAVE_MAX_WAIT_MS } = options;
  let pending: PendingSave | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  /** When the oldest change not yet saved was made. */
  let pendingSince = 0;

  const stopTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  /**
   * The store's current document when it still shows the pending workflow (changes made since the
   * last notice are saved too); otherwise the document captured for that workflow, so that one
   * workflow's canvas never lands in another's file.
   */
  const takePending = (): PendingSave | null => {
    stopTimer();
    const taken = pending;
    pending = null;
    if (!taken || taken.workflowId === "") return null;
    const state = store.getState();
    return state.workflowId === taken.workflowId ? { workflowId: taken.workflowId, document: state } : taken;
  };

  const updateAfterSave = ({ workflowId, document }: PendingSave) => {
    for (const kind of MEDIA_KIND_ORDER) registers[kind].syncRefs(workflowId, document.nodes);
    const stats = computeWorkflowStats(
      document.nodes,
      document.edges,
      registers.image.entryCount(workflowId),
      registers.video.entryCount(workflowId),
      registers.audio.entryCount(workflowId),
    );
    const cover = pickCover(document.nodes, (kind, md5) => registers[kind].getEntry(workflowId, md5));
    target.setWorkflowStats(workflowId, stats, cover);
  };

  const save = (job: PendingSave | null) => {
    if (!job || !target.hasWorkflow(job.workflowId) || target.saveRefusal(job.workflowId) !== null) return;
    target.saveWorkflow(job.workflowId, toSavedDocument(job.document));
    updateAfterSave(job);
  };

  const schedule = (state: CanvasStoreState) => {
    if (pending && pending.workflowId !== state.workflowId) save(takePending());
    const now = Date.now();
    if (pending === null) pendingSince = now;
    pending = { workflowId: state.workflowId, document: { nodes: state.nodes, edges: state.edges } };
    stopTimer();
    const delay = Math.min(delayMs, Math.max(0, pendingSince + maxWaitMs - now));
    timer = setTimeout(() => save(takePending()), delay);
  };

  const unsubscribe = store.subscribe((state, previous) => {
    if (state.nodes !== previous.nodes || state.edges !== previous.edges || state.workflowId !== previous.workflowId) {
      schedule(state);
    }
  });

  /** Saves with the file written before the answer; answers whether it was saved. */
  const persist = async (job: PendingSave | null) => {
    if (!job || !target.hasWorkflow(job.workflowId)) return false;
    const refusal = target.saveRefusal(job.workflowId);
    if (refusal !== null) throw refusal;
    await target.saveWorkflowAsync(job.workflowId, toSavedDocument(job.document));
    updateAfterSave(job);
    return true;
  };

  return {
    flushSave: () => save(takePending()),
    flushSaveAsync: async () => void (await persist(takePending())),
    saveShownNow: () => {
      takePending();
      const state = store.getState();
      return persist(state.workflowId === "" ? null : { workflowId: state.workflowId, document: state });
    },
    takePendingSave: takePending,
    saveNow: async (job) => void (await persist(job)),
    markChanged: () => schedule(store.getState()),
    hasPendingSave: () => pending !== null,
    stop: () => {
      unsubscribe();
      stopTimer();
    },
  };
}
