// Finalising a record: its result addresses stored as files, then the record done and written back.
// Only the first addresses are taken, within a time bound: a success may name thousands.

import { flushStores } from "@/persistence";
import { addressesForRecord } from "../model/dataAddress";
import { TaskMessage } from "../model/messages";
import type { StoredFileRef, TaskItem } from "../model/record";
import { MAX_STORED_RESULTS, MAX_TRIED_ADDRESSES, STORE_RESULTS_LIMIT_MS } from "../model/resultLimits";
import { findRecord, finalizing, untrack, updateRecord } from "./records";
import { StoreBound } from "./storeBound";
import { openWorkflowFiles, storeResult } from "./storeResults";
import { failTask, writeBack } from "./writeBack";

const flushQuietly = () => flushStores().catch(() => {});

export async function finalizeTask(clientTaskId: string, answered: readonly string[]): Promise<void> {
  if (finalizing.has(clientTaskId)) return;
  finalizing.add(clientTaskId);
  let bound: StoreBound | null = null;
  try {
    const addresses = answered.slice(0, MAX_TRIED_ADDRESSES);
    const task = updateRecord(clientTaskId, {
      resultUrls: addressesForRecord(addresses, TaskMessage.INLINE_RESULT_PLACEHOLDER),
      phase: "finalizing",
    });
    if (!task) return;
    await flushQuietly();
    if (addresses.length === 0) throw new Error(TaskMessage.SUCCESS_WITHOUT_ADDRESSES);
    await openWorkflowFiles(task.workflowId, task.kind);
    const media: StoredFileRef[] = [];
    const byAddress = new Map<string, StoredFileRef>();
    let lastError: unknown = null;
    bound = new StoreBound(STORE_RESULTS_LIMIT_MS);
    for (const address of addresses) {
      if (media.length === MAX_STORED_RESULTS) break;
      try {
        const file = await bound.race(storeResult(task.workflowId, task.kind, address, bound), TaskMessage.STORE_TIMED_OUT);
        byAddress.set(address, file);
        if (!media.some((known) => known.md5 === file.md5)) media.push(file);
      } catch (error) {
        lastError = error;
        if (bound.passed) break;
      }
    }
    if (media.length === 0) throw lastError ?? new Error(TaskMessage.STORE_FAILED);
    const items = findRecord(clientTaskId)?.items?.map((item): TaskItem => {
      const ref = item.state === "success" && item.url ? byAddress.get(item.url) : undefined;
      return ref ? { ...item, ref } : item;
    });
    updateRecord(clientTaskId, { media, items, phase: "done", applied: false });
    await flushQuietly();
    untrack(clientTaskId);
    writeBack(clientTaskId);
  } catch (error) {
    failTask(clientTaskId, error);
  } finally {
    bound?.end();
    finalizing.delete(clientTaskId);
  }
}
