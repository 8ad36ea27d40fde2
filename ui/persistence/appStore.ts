// The application store and the workflow index store: in-memory caches filled at start-up, writes
// delayed per file, and the application-store changes made by other windows.

import { isDesktop, onStoreChange, openStore, type StoreChange, type StoreHandle } from "@/native";
import type { WorkflowMeta } from "@/workflows";
import { DelayedWriter, type PendingEntry, type WriteOutcome } from "./delayedWriter";
import { setMerged, writeMerged } from "./conditionalWrite";
import { frozenCopy } from "./frozenCopy";
import { jsonEqual } from "./jsonEqual";
import { reportingHandle } from "./reportingHandle";
import { errorText, reportStoreResult } from "./saveHealth";
import { mergeSettings } from "./settingsRecord";
import { APP_STORE_FILE, SETTINGS_KEY, STARTUP_KEYS, TOKEN_KEYS, WORKFLOW_INDEX_FILE, WORKFLOW_INDEX_KEY } from "./storeKeys";
import { mergeWorkflowIndex } from "./workflowIndexMerge";

let appStore: StoreHandle | null = null;
let indexStore: StoreHandle | null = null;

const cache = new Map<string, unknown>();
const appWriter = new DelayedWriter(writeAppEntries);

/** Lays this window's changes (`base` to `local`) over the value stored now. */
type MergeOnWrite = (base: unknown, local: unknown, stored: unknown) => unknown;
/**
 * Keys that several windows change part by part. Their write carries only what this window changed,
 * laid over the value stored at that moment: a write within another window's write delay would
 * otherwise put that window's just-changed part back to its old value.
 */
const MERGED_ON_WRITE: ReadonlyMap<string, MergeOnWrite> = new Map([[SETTINGS_KEY, mergeSettings]]);
/** Per such key, the value this window last had from the store: where its own changes start. */
const mergeBases = new Map<string, unknown>();
/** Such keys whose write is under way: another window's change then waits for the written value. */
const mergedWritesUnderWay = new Set<string>();

/** Frozen, entries included: an entry edited in place would look unchanged to the merge. */
let workflowIndex: readonly WorkflowMeta[] = [];
/** The index as this window last read or wrote it: the base of the next merge. */
let workflowIndexBase: readonly WorkflowMeta[] = [];
/** Index writes read, merge and write back, so they run one after the other. */
let indexWriteQueue: Promise<unknown> = Promise.resolve();
const indexWriter = new DelayedWriter((entries) => {
  const run = indexWriteQueue.then(() => writeWorkflowIndex(entries));
  indexWriteQueue = run;
  return run;
});

type KeyListener = (key: string) => void;
const keyListeners = new Map<string, Set<KeyListener>>();
/** Told of the other window's value (undefined when deleted) and whether this window's write of it is pending. */
type MergingListener = (value: unknown, pendingHere: boolean) => void;
const mergingListeners = new Map<string, Set<MergingListener>>();
const remoteChangeCounts = new Map<string, number>();
let changeHandlerInstalled = false;

/**
 * Opens a store file and reads what the page needs from it. When either fails, the handle is
 * released and the failure reported: the page then runs on its cache and nothing reaches the file.
 */
async function openAndRead(path: string, read: (handle: StoreHandle) => Promise<void>): Promise<StoreHandle> {
  let handle: StoreHandle | null = null;
  try {
    handle = reportingHandle(await openStore(path, { autoSave: true }));
    await read(handle);
    reportStoreResult(path, "open", null);
    return handle;
  } catch (error) {
    await handle?.close().catch(() => {});
    // In a plain browser there is nothing to save to; that is not a failure worth a warning.
    if (isDesktop()) reportStoreResult(path, "open", errorText(error));
    throw error;
  }
}

async function openAppStore(): Promise<void> {
  appStore = await openAndRead(APP_STORE_FILE, async (handle) => {
    for (const key of STARTUP_KEYS) {
      const [value, exists] = await handle.get(key);
      if (exists) cache.set(key, value);
      rememberStored(key, exists ? value : undefined);
    }
  });
}

async function openWorkflowIndexStore(): Promise<void> {
  indexStore = await openAndRead(WORKFLOW_INDEX_FILE, async (handle) => {
    const [value] = await handle.get(WORKFLOW_INDEX_KEY);
    workflowIndex = storedIndex(value);
    workflowIndexBase = workflowIndex;
  });
}

/** Opens both store files and fills the caches; a file that cannot be opened stays absent. */
export async function initStores(): Promise<void> {
  await openAppStore().catch(() => {});
  await openWorkflowIndexStore().catch(() => {});
  const flushWithoutWaiting = () => void flushStores().catch(() => {});
  window.addEventListener("pagehide", flushWithoutWaiting);
  window.addEventListener("beforeunload", flushWithoutWaiting);
}

export function getStoreValue<T = unknown>(key: string): T | undefined {
  return cache.get(key) as T | undefined;
}

/** Caches at once; the file follows 600 ms after the last write to it. */
export function setStoreValue(key: string, value: unknown): void {
  cache.set(key, value);
  if (appStore) appWriter.schedule(key, value);
}

/** Removes the key from cache, pending writes and file, and saves the file. */
export async function deleteStoreValue(key: string): Promise<void> {
  cache.delete(key);
  appWriter.drop(key);
  rememberStored(key, undefined);
  if (!appStore) return;
  try {
    await appStore.delete(key);
    await appStore.save();
  } catch {
    // Reported by the handle; the page carries on with its cache.
  }
}

/**
 * Writes every pending key of both store files now. Rejects with the failure's text when something
 * could not be written, so that a caller who must know (closing the window) can tell the user.
 */
export async function flushStores(): Promise<void> {
  const results = await Promise.allSettled([appWriter.flush(), indexWriter.flush()]);
  const failure = results.find((r): r is PromiseRejectedResult => r.status === "rejected");
  if (failure) throw failure.reason;
}

async function writeAppEntries(entries: PendingEntry[]): Promise<WriteOutcome> {
  const store = appStore;
  const outcome: WriteOutcome = { failed: [], error: null };
  if (!store) return outcome;
  await Promise.all(
    entries.map(async (entry) => {
      const [key, value] = entry;
      const merge = MERGED_ON_WRITE.get(key);
      try {
        if (merge) {
          await writeMergedEntry(store, key, value, merge);
        } else {
          await store.set(key, value);
          await store.save();
        }
      } catch (error) {
        // A merged value that was set but not saved is retried as this window took it in.
        outcome.failed.push(merge ? [key, cache.get(key)] : entry);
        outcome.error ??= errorText(error);
      }
    }),
  );
  return outcome;
}

/** Notes what the store holds for a key merged on write. */
function rememberStored(key: string, value: unknown): void {
  if (MERGED_ON_WRITE.has(key)) mergeBases.set(key, value);
}

async function writeMergedEntry(store: StoreHandle, key: string, local: unknown, merge: MergeOnWrite): Promise<void> {
  const base = mergeBases.get(key);
  mergedWritesUnderWay.add(key);
  try {
    const written = await setMerged(store, key, (stored) => merge(base, local, stored), "设置写入冲突过多，稍后重试");
    // Taken before the save: a change event of a later write by another window must find it here.
    adoptWritten(key, local, written, merge);
  } finally {
    mergedWritesUnderWay.delete(key);
  }
  await store.save();
}

/**
 * Caches the merged value that was written. A value set here while writing keeps its own changes,
 * now laid over the written one. When the written value holds other windows' changes, the key's
 * listeners hear of them as of any change from elsewhere.
 */
function adoptWritten(key: string, local: unknown, written: unknown, merge: MergeOnWrite): void {
  mergeBases.set(key, written);
  const before = cache.get(key);
  const next = appWriter.has(key) ? merge(local, before, written) : written;
  appWriter.replace(key, next);
  cache.set(key, next);
  if (!jsonEqual(before, next)) tellEach([...(keyListeners.get(key) ?? [])], (listener) => listener(key));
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

function storedIndex(value: unknown): readonly WorkflowMeta[] {
  return frozenCopy(Array.isArray(value) ? (value as WorkflowMeta[]) : []);
}

function writeMergedIndex(store: StoreHandle, local: readonly WorkflowMeta[]): Promise<readonly WorkflowMeta[]> {
  const merge = (stored: unknown) => frozenCopy(mergeWorkflowIndex(workflowIndexBase, local, storedIndex(stored)));
  return writeMerged(store, WORKFLOW_INDEX_KEY, merge, "工作流列表写入冲突过多，稍后重试");
}

/**
 * For an application-store key that several windows add to: merges this window's addition into the
 * stored value (again after another window's write in between), writes and saves it at once, and
 * caches the result. Rejects with the failure's text.
 */
export async function mergeIntoStoreValue(key: string, merge: (stored: unknown) => unknown): Promise<unknown> {
  const store = appStore;
  const next = store ? await writeMerged(store, key, merge, "写入冲突过多，稍后重试") : merge(cache.get(key));
  cache.set(key, next);
  return next;
}

/** Merges this window's list into the stored one, writes it, and adopts the result. */
async function writeWorkflowIndex(entries: PendingEntry[]): Promise<WriteOutcome> {
  const store = indexStore;
  if (!store) return { failed: [], error: null };
  const written = workflowIndex;
  try {
    const merged = await writeMergedIndex(store, written);
    workflowIndexBase = merged;
    // Changes made while writing are kept on top of the merged list.
    workflowIndex = workflowIndex === written ? merged : frozenCopy(mergeWorkflowIndex(written, workflowIndex, merged));
    return { failed: [], error: null };
  } catch (error) {
    return { failed: entries, error: errorText(error) };
  }
}

function tellEach<L extends (...args: never[]) => void>(listeners: Iterable<L>, tell: (listener: L) => void): void {
  for (const listener of listeners) {
    try {
      tell(listener);
    } catch {
      // One failing listener must not keep the others from hearing about the change.
    }
  }
}

function handleRemoteChange(change: StoreChange): void {
  if (change.path !== APP_STORE_FILE) return;
  const listeners = [...(keyListeners.get(change.key) ?? [])];
  const merging = [...(mergingListeners.get(change.key) ?? [])];
  if (listeners.length === 0 && merging.length === 0) return;
  // A value this window is about to write wins over an older one from elsewhere.
  const applied = !appWriter.has(change.key) && !mergedWritesUnderWay.has(change.key);
  if (applied) {
    if (change.exists) cache.set(change.key, change.value);
    else cache.delete(change.key);
    rememberStored(change.key, change.exists ? change.value : undefined);
    remoteChangeCounts.set(change.key, (remoteChangeCounts.get(change.key) ?? 0) + 1);
  }
  // Merging listeners hear the other value even then; what they write back carries the merge.
  tellEach(merging, (listener) => listener(change.exists ? change.value : undefined, !applied));
  if (applied) tellEach(listeners, (listener) => listener(change.key));
}

function installChangeHandler(): void {
  if (changeHandlerInstalled) return;
  changeHandlerInstalled = true;
  try {
    onStoreChange(handleRemoteChange);
  } catch {
    changeHandlerInstalled = false;
  }
}

/** Runs the listener after another window's change of one of the keys has reached the cache. */
export async function subscribeStoreKeys(keys: readonly string[], listener: KeyListener): Promise<void> {
  for (const key of keys) {
    let listeners = keyListeners.get(key);
    if (!listeners) keyListeners.set(key, (listeners = new Set()));
    listeners.add(listener);
  }
  installChangeHandler();
}

/**
 * For a key whose value several windows merge (an array of records): the listener receives every
 * value another window writes, also while this window's own write of the key is pending, and merges
 * it into what it writes next. The cache takes the other value only when nothing is pending here.
 */
export function subscribeMergedStoreKey(key: string, listener: MergingListener): () => void {
  let listeners = mergingListeners.get(key);
  if (!listeners) mergingListeners.set(key, (listeners = new Set()));
  listeners.add(listener);
  installChangeHandler();
  return () => void listeners.delete(listener);
}

/** Number of other windows' changes of the key that were applied to the cache. */
export function remoteChangeCount(key: string): number {
  return remoteChangeCounts.get(key) ?? 0;
}

/** Re-reads the two token keys from the store, unless a newer change overtook the read. */
export async function refreshTokenKeys(): Promise<void> {
  const store = appStore;
  if (!store) return;
  try {
    for (const key of TOKEN_KEYS) {
      if (appWriter.has(key)) continue;
      const remoteBefore = remoteChangeCount(key);
      const localBefore = appWriter.revisionOf(key);
      const [value] = await store.get(key);
      if (remoteChangeCount(key) !== remoteBefore || appWriter.revisionOf(key) !== localBefore) continue;
      if (typeof value === "string" && value !== "") cache.set(key, value);
      else cache.delete(key);
    }
  } catch {
    // The cached tokens stay as they are.
  }
}
