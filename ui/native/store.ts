// Client of the shell's key-value store plug-in (docs/bridge.md, "Key-value store plug-in").
// One in-memory store per file is shared by every window; a handle is this window's reference to it.

import { invoke, listen, type Unlisten } from "./bridge";

export const STORE_CHANGE_EVENT = "store://change";
export const STORE_SAVE_STATUS_EVENT = "store://save-status";

/** A change that another window made to a store this window holds a handle on. */
export interface StoreChange {
  path: string;
  resourceId?: number;
  key: string;
  exists: boolean;
  value: unknown;
}

/** Outcome of a save of a store file, announced when it differs from the previous save's outcome. */
export interface StoreSaveStatus {
  path: string;
  ok: boolean;
  error: string | null;
}

export interface StoreOpenOptions {
  /** Changes made through this handle are written to the file shortly after, without a save call. */
  autoSave: boolean;
}

/** A key's value with its revision: a counter of the key's changes, kept in memory by the shell. */
export interface RevisedValue {
  value: unknown;
  exists: boolean;
  revision: number;
}

export interface ConditionalSetResult {
  /** False when the key had changed since `expectedRevision`; the value was then left untouched. */
  ok: boolean;
  /** The key's revision after the call. */
  revision: number;
}

export interface StoreHandle {
  readonly path: string;
  readonly rid: number;
  /** The value and whether the key exists (an absent key answers [null, false]). */
  get(key: string): Promise<[unknown, boolean]>;
  set(key: string, value: unknown): Promise<void>;
  getWithRevision(key: string): Promise<RevisedValue>;
  /** Sets the value only while the key is still at `expectedRevision`. */
  setIfRevision(key: string, value: unknown, expectedRevision: number): Promise<ConditionalSetResult>;
  has(key: string): Promise<boolean>;
  /** Answers whether the key existed. */
  delete(key: string): Promise<boolean>;
  clear(): Promise<void>;
  reset(): Promise<void>;
  keys(): Promise<string[]>;
  values(): Promise<unknown[]>;
  entries(): Promise<[string, unknown][]>;
  length(): Promise<number>;
  save(): Promise<void>;
  reload(): Promise<void>;
  close(): Promise<void>;
}

const cmd = (name: string) => `plugin:store|${name}`;

/** Opens a store file by its path relative to the application-data directory. */
export async function openStore(path: string, options: StoreOpenOptions): Promise<StoreHandle> {
  const rid = await invoke<number>(cmd("load"), { path, autoSave: options.autoSave });
  return storeHandle(path, rid);
}

/** A handle on a store that this window has already loaded, or null. */
export async function getLoadedStore(path: string): Promise<StoreHandle | null> {
  const rid = await invoke<number | null>(cmd("get_store"), { path });
  return rid === null ? null : storeHandle(path, rid);
}

function storeHandle(path: string, rid: number): StoreHandle {
  const call = <T>(name: string, args: Record<string, unknown> = {}) =>
    invoke<T>(cmd(name), { rid, ...args });
  return {
    path,
    rid,
    get: (key) => call<[unknown, boolean]>("get", { key }),
    set: (key, value) => call<void>("set", { key, value }),
    getWithRevision: (key) => invoke<RevisedValue>(cmd("get_with_revision"), { rid, key }),
    setIfRevision: (key, value, expectedRevision) =>
      invoke<ConditionalSetResult>(cmd("set_if_revision"), { rid, key, value, expectedRevision }),
    has: (key) => call<boolean>("has", { key }),
    delete: (key) => call<boolean>("delete", { key }),
    clear: () => call<void>("clear"),
    reset: () => call<void>("reset"),
    keys: () => call<string[]>("keys"),
    values: () => call<unknown[]>("values"),
    entries: () => call<[string, unknown][]>("entries"),
    length: () => call<number>("length"),
    save: () => call<void>("save"),
    reload: () => call<void>("reload"),
    close: () => call<void>("close"),
  };
}

export function onStoreChange(handler: (change: StoreChange) => void): Unlisten {
  return listen<StoreChange>(STORE_CHANGE_EVENT, (event) => handler(event.payload));
}

export function onStoreSaveStatus(handler: (status: StoreSaveStatus) => void): Unlisten {
  return listen<StoreSaveStatus>(STORE_SAVE_STATUS_EVENT, (event) => handler(event.payload));
}
