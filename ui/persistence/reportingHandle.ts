// A store handle whose writes and saves report their outcome to the save health.

import type { StoreHandle } from "@/native";
import { errorText, reportStoreResult, type StoreOperation } from "./saveHealth";

async function reported<T>(path: string, operation: StoreOperation, run: () => Promise<T>): Promise<T> {
  try {
    const result = await run();
    reportStoreResult(path, operation, null);
    return result;
  } catch (error) {
    reportStoreResult(path, operation, errorText(error));
    throw error;
  }
}

export function reportingHandle(handle: StoreHandle): StoreHandle {
  const { path } = handle;
  return {
    ...handle,
    set: (key, value) => reported(path, "write", () => handle.set(key, value)),
    setIfRevision: (key, value, expectedRevision) =>
      reported(path, "write", () => handle.setIfRevision(key, value, expectedRevision)),
    delete: (key) => reported(path, "write", () => handle.delete(key)),
    clear: () => reported(path, "write", () => handle.clear()),
    reset: () => reported(path, "write", () => handle.reset()),
    save: () => reported(path, "save", () => handle.save()),
  };
}
