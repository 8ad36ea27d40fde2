// The application store: an in-memory cache filled at start-up, writes delayed by 600 ms, and the
// changes made by other windows. Start-up and flushing take in the workflow index store too.

import { onStoreChange, type StoreChange, type StoreHandle } from "@/native";
import { DelayedWriter, type PendingEntry, type WriteOutcome } from "./delayedWriter";
import { setMerged, writeMerged } from "./conditionalWrite";
import { jsonEqual } from "./jsonEqual";
import { openReportingStore } from "./reportingHandle";
import { errorText } from "./saveHealth";
import { mergeSettings } from "./settingsRecord";
import { APP_STORE_FILE, SETTINGS_KEY, STARTUP_KEYS, TOKEN_KEYS } from "./storeKeys";
import { flushWorkflowIndex, openWorkflowIndexStore } from "./workflowIndexStore";

let appStore: StoreHandle | null = null;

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

type KeyListener = (key: string) => void;
const keyListeners = new Map<string, Set<KeyListener>>();
/** Told of the other window's value (undefined when deleted) and whether this window's write of it is pending. */
type MergingListener = (value: unknown, pendingHere: boolean) => void;
const mergingListeners = new Map<string, Set<MergingListener>>();
const remoteChangeCounts = new Map<string, number>();
let changeHandlerInstalled = false;

async function openAppStore(): Promise<void> {
  appStore = await openReportingStore(APP_STORE_FILE, async (handle) => {
    for (const key of STARTUP_KEYS) {
      const [value, exists] = await handle.get(key);
      if (exists) cache.set(key, value);
      rememberStored(key, exists ? value : undefined);
    }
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

/** Settles once the key's latest value is in the file, its failed writes' retries included. */
export function storeValueWritten(key: string): Promise<void> {
  return appWriter.written(key);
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
  const results = await Promise.allSettled([appWriter.flush(), flushWorkflowIndex()]);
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
