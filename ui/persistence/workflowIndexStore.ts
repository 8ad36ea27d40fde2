// The workflow index store: this window's copy of the project list, written 600 ms after its last
// change, merged into the list stored at that moment; and the projects recorded as deleted, which
// no window's merge lets back in. A list that cannot be read is never written over: the window then
// holds no list, and nothing may be added to one.

import type { StoreHandle } from "@/native";
import type { WorkflowMeta } from "./workflowMeta";
import { DelayedWriter, type PendingEntry, type WriteOutcome } from "./delayedWriter";
import { setMerged, writeMerged } from "./conditionalWrite";
import { deletedIds, withDeleted } from "./deletedWorkflows";
import { frozenCopy } from "./frozenCopy";
import { openReportingStore } from "./reportingHandle";
import { errorText } from "./saveHealth";
import { entriesLeftAside, readableEntries, storedEntries } from "./workflowIndexEntries";
import { DELETED_WORKFLOWS_KEY, WORKFLOW_INDEX_FILE, WORKFLOW_INDEX_KEY } from "./storeKeys";
import { mergeWorkflowIndex } from "./workflowIndexMerge";

let indexStore: StoreHandle | null = null;
/** Why the stored list could not be read, or null. */
let unreadable: string | null = null;
/** Frozen, entries included: an entry edited in place would look unchanged to the merge. */
let workflowIndex: readonly WorkflowMeta[] = [];
/** The index as this window last read or wrote it: the base of the next merge. */
let workflowIndexBase: readonly WorkflowMeta[] = [];
/** Projects deleted here whose deletion the store does not hold yet. */
const deletionsToRecord = new Set<string>();
/** Index writes read, merge and write back, so they run one after the other. */
let indexWriteQueue: Promise<unknown> = Promise.resolve();
const indexWriter = new DelayedWriter((entries) => {
  const run = indexWriteQueue.then(() => writeWorkflowIndex(entries));
  indexWriteQueue = run;
  return run;
});

const INDEX_NOT_A_LIST = "项目列表的内容不是列表";

/** A stored value that exists must be a list; a missing one is the empty list of a first start. */
function storedList(value: unknown, exists = value !== undefined): readonly unknown[] {
  if (!exists) return [];
  if (!Array.isArray(value)) throw INDEX_NOT_A_LIST;
  return value;
}

function storedIndex(list: readonly unknown[]): readonly WorkflowMeta[] {
  return frozenCopy(readableEntries(list));
}

/**
 * Opens the file and caches its list. When the file or its list cannot be read the store stays
 * absent, the list empty, and the reason is kept: nothing of the window's reaches that file.
 */
export async function openWorkflowIndexStore(): Promise<void> {
  try {
    indexStore = await openReportingStore(
      WORKFLOW_INDEX_FILE,
      async (handle) => {
        const [value, exists] = await handle.get(WORKFLOW_INDEX_KEY);
        workflowIndex = storedIndex(storedList(value, exists));
        workflowIndexBase = workflowIndex;
      },
      { reportOpenFailure: false },
    );
    unreadable = null;
  } catch (error) {
    unreadable = errorText(error);
    throw error;
  }
}

/** Why the stored project list could not be read, or null when it was read. */
export function workflowIndexReadFailure(): string | null {
  return unreadable;
}

/** The index as this window holds it; the list and its entries are frozen. */
export function getWorkflowIndex(): readonly WorkflowMeta[] {
  return workflowIndex;
}

/** Replaces the list; it is copied (entries handed out by getWorkflowIndex are taken as they are). */
export function setWorkflowIndex(list: readonly WorkflowMeta[]): void {
  workflowIndex = frozenCopy([...list]);
  if (indexStore) indexWriter.schedule(WORKFLOW_INDEX_KEY, true);
}

/**
 * Drops the entry of a project whose folder is gone. The deletion is recorded with the next write,
 * so that no window's older copy of the entry, however that window changed it, brings it back.
 */
export function deleteFromWorkflowIndex(workflowId: string): void {
  if (indexStore) deletionsToRecord.add(workflowId);
  setWorkflowIndex(workflowIndex.filter((entry) => entry.id !== workflowId));
}

/** Writes a pending change of the index now; rejects with the failure's text. */
export function flushWorkflowIndex(): Promise<void> {
  return indexWriter.flush();
}

/** Adds this window's deletions to those the store records (before the index is merged). */
async function recordDeletions(store: StoreHandle): Promise<void> {
  const recording = [...deletionsToRecord];
  if (recording.length === 0) return;
  await setMerged(store, DELETED_WORKFLOWS_KEY, (stored) => withDeleted(stored, recording), "工作流列表写入冲突过多，稍后重试");
  for (const id of recording) deletionsToRecord.delete(id);
}

/** Merges this window's list into the stored one, writes it, and adopts the result. */
async function writeWorkflowIndex(entries: PendingEntry[]): Promise<WriteOutcome> {
  const store = indexStore;
  if (!store) return { failed: [], error: null };
  const written = workflowIndex;
  try {
    await recordDeletions(store);
    let deleted: ReadonlySet<string> = new Set();
    const stored = await writeMerged(
      store,
      WORKFLOW_INDEX_KEY,
      async (value) => {
        const list = storedList(value);
        // Read after the index's revision: a deletion recorded before another window's index write
        // is seen here, or that write moved the revision and this merge runs again.
        deleted = new Set(deletedIds((await store.get(DELETED_WORKFLOWS_KEY))[0]));
        // Merged into the entries as stored: what this window did not change stays as it was.
        return [...mergeWorkflowIndex(workflowIndexBase, written, storedEntries(list), deleted), ...entriesLeftAside(list)];
      },
      "工作流列表写入冲突过多，稍后重试",
    );
    const merged = storedIndex(stored);
    workflowIndexBase = merged;
    // Changes made while writing are kept on top of the merged list.
    workflowIndex = workflowIndex === written ? merged : frozenCopy(mergeWorkflowIndex(written, workflowIndex, merged, deleted));
    return { failed: [], error: null };
  } catch (error) {
    return { failed: entries, error: errorText(error) };
  }
}
