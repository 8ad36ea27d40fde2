// Whether what the page writes reaches the store files. Failures are kept per file and per kind of
// operation; the page is told when a run of failures starts and when every file saves again.
// Only paths and error texts are kept here, never stored values (they hold tokens and API keys).

import { onStoreSaveStatus } from "@/native";

export type StoreOperation = "open" | "write" | "save";

export type SaveHealthEvent =
  /** `reading`: the run began with a file that could not be opened and read. */
  | { failing: true; path: string; message: string; reading: boolean }
  | { failing: false };

type Listener = (event: SaveHealthEvent) => void;

const failures = new Map<string, string>();
const listeners = new Set<Listener>();

const failureKey = (path: string, operation: StoreOperation) => `${operation}\u0000${path}`;

function notify(event: SaveHealthEvent): void {
  for (const listener of listeners) {
    try {
      listener(event);
    } catch {
      // A broken listener must not stop the others.
    }
  }
}

/** Records the outcome of one store operation: an error text, or null when it worked. */
export function reportStoreResult(path: string, operation: StoreOperation, error: string | null): void {
  const key = failureKey(path, operation);
  const wasFailing = failures.size > 0;
  if (error === null) {
    if (!failures.delete(key)) return;
    if (failures.size === 0) notify({ failing: false });
    return;
  }
  failures.set(key, error);
  if (!wasFailing) notify({ failing: true, path, message: error, reading: operation === "open" });
}

export function isSaveFailing(): boolean {
  return failures.size > 0;
}

/** Called when a run of failures starts and when it ends. */
export function subscribeSaveHealth(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/**
 * Takes in the outcomes of the saves that the store facility makes by itself (automatic saving).
 * Only for windows that may listen to shell events: the shell refuses the login window's listeners.
 */
export function watchStoreSaveStatus(): void {
  onStoreSaveStatus((status) => reportStoreResult(status.path, "save", status.ok ? null : (status.error ?? "保存失败")));
}

export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message || error.name;
  return "未知错误";
}
