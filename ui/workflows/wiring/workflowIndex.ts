// Operations on the workflow index: the list of projects with their names, times, description,
// tags, pin, statistics and cover. Each window holds its own copy; writes are merged into the
// stored list (persistence), so what other windows changed meanwhile is kept.

import {
  deleteFromWorkflowIndex,
  discardNewCanvasFile,
  isWorkflowId,
  flushWorkflowIndex,
  getWorkflowIndex,
  loadCanvasFile,
  removeWorkflowFiles,
  setCanvasData,
  setWorkflowIndex,
  workflowIndexReadFailure,
} from "@/persistence";
import { errorMessageOf } from "@/widgets";
import type { WorkflowCover, WorkflowMeta, WorkflowStats } from "./records";

/** Why the stored project list could not be read, or null: while it cannot, the page lists nothing. */
export function projectListReadFailure(): string | null {
  return workflowIndexReadFailure();
}

export function findWorkflow(workflowId: string): WorkflowMeta | undefined {
  return getWorkflowIndex().find((entry) => entry.id === workflowId);
}

export function hasWorkflow(workflowId: string): boolean {
  return findWorkflow(workflowId) !== undefined;
}

/** A copy of the index, the most recently updated first. */
export function listWorkflows(): WorkflowMeta[] {
  return getWorkflowIndex()
    .slice()
    .sort((a, b) => b.updatedAt - a.updatedAt);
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

const EMPTY_DOCUMENT = { nodes: [], edges: [] };

/** "wf-" and the creation time; a millisecond later while that id is taken in this window. */
function newWorkflowId(now: number): string {
  let time = now;
  while (hasWorkflow(`wf-${time}`)) time += 1;
  return `wf-${time}`;
}

export const CREATE_WITHOUT_INDEX_MESSAGE = "项目列表无法读取，不能新建项目";
export const CREATE_NOT_LISTED_LEAD = "项目列表无法保存，项目没有建成：";

/** Takes a creation back: its entry, recorded as deleted so that no later write of the list brings it, and its folder. */
async function takeBackCreation(workflowId: string): Promise<void> {
  deleteFromWorkflowIndex(workflowId);
  await discardNewCanvasFile(workflowId);
}

/**
 * Creates a project. Its canvas file is saved and the index written before this completes, so that
 * a window opened for it at once finds both its folder and its entry.
 * `savedDocument` is already in the canvas file's stored form. Refused while the stored list cannot
 * be read: the project would be a folder that no list shows. A creation whose file or entry could
 * not be saved is told as failed and leaves nothing behind: the list's retries never land it later.
 */
export async function createWorkflow(name: string, savedDocument: unknown = EMPTY_DOCUMENT): Promise<WorkflowMeta> {
  if (workflowIndexReadFailure() !== null) throw CREATE_WITHOUT_INDEX_MESSAGE;
  const now = Date.now();
  const entry: WorkflowMeta = { id: newWorkflowId(now), name, createdAt: now, updatedAt: now };
  // Listed at once, so that a second creation in the same millisecond takes another id.
  setWorkflowIndex([...getWorkflowIndex(), entry]);
  try {
    await loadCanvasFile(entry.id);
    await setCanvasData(entry.id, savedDocument, true);
  } catch (error) {
    await takeBackCreation(entry.id);
    throw error;
  }
  try {
    await flushWorkflowIndex();
  } catch (error) {
    await takeBackCreation(entry.id);
    throw CREATE_NOT_LISTED_LEAD + errorMessageOf(error, "未知错误");
  }
  return entry;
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

/** Names, descriptions, tags and pins leave the update time as it is. */
export function updateWorkflowMeta(
  workflowId: string,
  fields: Partial<Pick<WorkflowMeta, "name" | "description" | "tags" | "pinned">>,
): void {
  updateEntry(workflowId, (entry) => ({ ...entry, ...fields }));
}

export function renameWorkflow(workflowId: string, name: string): void {
  updateWorkflowMeta(workflowId, { name });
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

/**
 * Removes the project's folder, then its entry, for good: no window's older copy brings it back.
 * When the folder stays (another window shows the project) this rejects with the refusal and the
 * entry stays too.
 */
export async function deleteWorkflow(workflowId: string): Promise<void> {
  // An id the core refuses names no folder: such an entry (a hand-edited list) is only taken out.
  if (isWorkflowId(workflowId)) await removeWorkflowFiles(workflowId);
  deleteFromWorkflowIndex(workflowId);
}
