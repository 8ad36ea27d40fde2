// Operations on the workflow index that the canvas saves go through: each save moves the entry's
// update time, and the statistics and cover stored after it are stamped with that time.

import { getWorkflowIndex, setCanvasData, setWorkflowIndex } from "@/persistence";
import type { WorkflowCover, WorkflowMeta, WorkflowStats } from "../model/workflowMeta";

export function findWorkflow(workflowId: string): WorkflowMeta | undefined {
  return getWorkflowIndex().find((entry) => entry.id === workflowId);
}

export function hasWorkflow(workflowId: string): boolean {
  return findWorkflow(workflowId) !== undefined;
}

/** Replaces the entry of the id through `change`; false when the index has no such entry. */
function updateEntry(workflowId: string, change: (entry: WorkflowMeta) => WorkflowMeta): boolean {
  const index = getWorkflowIndex();
  const at = index.findIndex((entry) => entry.id === workflowId);
  if (at < 0) return false;
  const next = index.slice();
  next[at] = change(index[at]!);
  setWorkflowIndex(next);
  return true;
}

/**
 * Writes the document (already in the canvas file's stored form) to the workflow's canvas file and
 * moves the entry's update time. A workflow that left the index is written nowhere.
 * Answers the file write, which completes at once unless `saveNow` asks for the file to be saved.
 */
function writeWorkflow(workflowId: string, savedDocument: unknown, saveNow: boolean): Promise<void> {
  if (!hasWorkflow(workflowId)) return Promise.resolve();
  const written = setCanvasData(workflowId, savedDocument, saveNow);
  updateEntry(workflowId, (entry) => ({ ...entry, updatedAt: Date.now() }));
  return written;
}

/** The canvas file follows by the store's automatic saving; the index by its write delay. */
export function saveWorkflow(workflowId: string, savedDocument: unknown): void {
  void writeWorkflow(workflowId, savedDocument, false);
}

/** As saveWorkflow, but completes once the canvas file is saved, and rejects when that fails. */
export function saveWorkflowAsync(workflowId: string, savedDocument: unknown): Promise<void> {
  return writeWorkflow(workflowId, savedDocument, true);
}

/** Stats count as current while their `at` equals the entry's update time; no cover removes it. */
export function setWorkflowStats(
  workflowId: string,
  stats: WorkflowStats,
  cover: WorkflowCover | undefined,
): void {
  updateEntry(workflowId, (entry) => {
    const { cover: _previous, ...rest } = entry;
    const updated: WorkflowMeta = { ...rest, stats: { ...stats, at: entry.updatedAt } };
    if (cover) updated.cover = cover;
    return updated;
  });
}
