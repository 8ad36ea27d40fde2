// Every node's progress at once, so that each badge reads its own in constant time instead of
// walking all records on every change.

import type { GenerationTask } from "./record";
import { nodeProgress } from "./round";

export type ProgressIndex = ReadonlyMap<string, number>;

export const nodeKey = (workflowId: string, nodeId: string) => `${workflowId}\u0000${nodeId}`;

/** Node → progress for every node that has a record; a round never spans nodes, so each group suffices. */
export function buildProgressIndex(records: readonly GenerationTask[]): ProgressIndex {
  const groups = new Map<string, GenerationTask[]>();
  for (const task of records) {
    const key = nodeKey(task.workflowId, task.nodeId);
    const group = groups.get(key);
    if (group) group.push(task);
    else groups.set(key, [task]);
  }
  const index = new Map<string, number>();
  for (const [key, group] of groups) index.set(key, nodeProgress(group, group[0]!.workflowId, group[0]!.nodeId));
  return index;
}
