// The page's progress index, built once per change of the records (each change replaces the list)
// on the first read after it.

import { buildProgressIndex, nodeKey, type ProgressIndex } from "../model/progressIndex";
import type { GenerationTask } from "../model/record";
import { allRecords } from "./records";

let indexed: readonly GenerationTask[] | null = null;
let index: ProgressIndex = new Map();

export function nodeTaskProgress(workflowId: string, nodeId: string): number {
  const records = allRecords();
  if (records !== indexed) {
    index = buildProgressIndex(records);
    indexed = records;
  }
  return index.get(nodeKey(workflowId, nodeId)) ?? 0;
}
