// A store handle whose opening, writes and saves report their outcome to the save health, in the
// product's words, and whose writes carry well-formed text only.

import { isDesktop, openStore, type StoreHandle } from "@/native";
import { errorText, reportStoreResult, type StoreOperation } from "./saveHealth";
import { wellFormedValue } from "./wellFormed";

/** How the core words a call whose arguments it does not take: the command's own name, in English. */
const REFUSED_ARGUMENTS = /^invalid args `[^`]*` for command `[^`]*`/;

export const STORE_REFUSED_MESSAGE = "存储不接受要写入的内容，这次改动没有写入";

/** The failure's text, with a refusal of the written value told in the product's words. */
export function storeFailureText(error: unknown): string {
  const text = errorText(error);
  return REFUSED_ARGUMENTS.test(text) ? STORE_REFUSED_MESSAGE : text;
}

async function reported<T>(path: string, operation: StoreOperation, run: () => Promise<T>): Promise<T> {
  try {
    const result = await run();
    reportStoreResult(path, operation, null);
    return result;
  } catch (error) {
    const text = storeFailureText(error);
    reportStoreResult(path, operation, text);
    throw text === errorText(error) ? error : text;
  }
}

export function reportingHandle(handle: StoreHandle): StoreHandle {
  const { path } = handle;
  return {
    ...handle,
    set: (key, value) => reported(path, "write", () => handle.set(key, wellFormedValue(value))),
    setIfRevision: (key, value, expectedRevision) =>
      reported(path, "write", () => handle.setIfRevision(key, wellFormedValue(value), expectedRevision)),
    delete: (key) => reported(path, "write", () => handle.delete(key)),
    clear: () => reported(path, "write", () => handle.clear()),
    reset: () => reported(path, "write", () => handle.reset()),
    save: () => reported(path, "save", () => handle.save()),
  };
}

/**
 * Opens a store file and reads what the page needs from it. When either fails, the handle is
 * released and the failure reported (unless the caller tells the user itself): the page then runs
 * on its cache and nothing reaches the file.
 */
export async function openReportingStore(
  path: string,
  read: (handle: StoreHandle) => Promise<void>,
  { reportOpenFailure = true } = {},
): Promise<StoreHandle> {
  let handle: StoreHandle | null = null;
  try {
    handle = reportingHandle(await openStore(path, { autoSave: true }));
    await read(handle);
    reportStoreResult(path, "open", null);
    return handle;
  } catch (error) {
    await handle?.close().catch(() => {});
    // In a plain browser there is nothing to save to; that is not a failure worth a warning.
    if (isDesktop() && reportOpenFailure) reportStoreResult(path, "open", errorText(error));
    throw error;
  }
}
