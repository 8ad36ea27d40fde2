// Whether what the page writes reaches the store files. Failures are kept per file and per kind of
// operation; the page is told which files fail whenever a file starts or stops failing.
// Only paths and error texts are kept here, never stored values (they hold tokens and API keys).

import { onStoreSaveStatus } from "@/native";

export type StoreOperation = "open" | "write" | "save";

export interface FailingFile {
  path: string;
  /** The failure's text: the opening's when the file could not be opened and read. */
  message: string;
  /** The file could not be opened and read: nothing of the page is written over it. */
  reading: boolean;
}

type Listener = (failing: readonly FailingFile[]) => void;

/** Per file, the error text of each kind of operation that fails. */
const failures = new Map<string, Map<StoreOperation, string>>();
const listeners = new Set<Listener>();

function failingFiles(): FailingFile[] {
  return [...failures].map(([path, byOperation]) => {
    const opening = byOperation.get("open");
    return { path, message: opening ?? [...byOperation.values()][0]!, reading: opening !== undefined };
  });
}

function notify(): void {
  const failing = failingFiles();
  for (const listener of listeners) {
    try {
      listener(failing);
    } catch {
      // A broken listener must not stop the others.
    }
  }
}

/** Records the outcome of one store operation: an error text, or null when it worked. */
export function reportStoreResult(path: string, operation: StoreOperation, error: string | null): void {
  const byOperation = failures.get(path);
  if (error === null) {
    if (!byOperation?.delete(operation)) return;
    if (byOperation.size === 0) failures.delete(path);
    else if (operation !== "open") return;
    notify();
    return;
  }
  if (byOperation) {
    const startsReading = operation === "open" && !byOperation.has("open");
    byOperation.set(operation, error);
    if (!startsReading) return;
  } else {
    failures.set(path, new Map([[operation, error]]));
  }
  notify();
}

/** The file is gone (its project removed): nothing of it is waiting to be written. */
export function forgetFailures(path: string): void {
  if (failures.delete(path)) notify();
}

export function isSaveFailing(): boolean {
  return failures.size > 0;
}

/** Called with every failing file whenever a file starts failing, stops, or could be read again. */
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
