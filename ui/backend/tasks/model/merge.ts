// Another window's array of records merged into this page's list: the newer copy of a record wins,
// and records the other array lacks stay.

import { hasExpired, type GenerationTask } from "./record";

export interface MergeOutcome {
  records: GenerationTask[];
  changed: boolean;
  /** The other array lacks a record this page keeps, or holds an older copy: its write lost ours. */
  storeBehind: boolean;
}

export function mergeRemoteRecords(local: readonly GenerationTask[], remote: readonly GenerationTask[], now: number): MergeOutcome {
  const records = [...local];
  const indexById = new Map(records.map((task, index) => [task.clientTaskId, index]));
  let changed = false;
  for (const incoming of remote) {
    const index = indexById.get(incoming.clientTaskId);
    if (index === undefined) {
      indexById.set(incoming.clientTaskId, records.length);
      records.push(incoming);
      changed = true;
    } else if (records[index]!.updatedAt <= incoming.updatedAt && !sameRecord(records[index]!, incoming)) {
      records[index] = incoming;
      changed = true;
    }
  }
  const remoteById = new Map(remote.map((task) => [task.clientTaskId, task]));
  const storeBehind = local.some((task) => {
    const stored = remoteById.get(task.clientTaskId);
    return stored === undefined ? !hasExpired(task, now) : stored.updatedAt < task.updatedAt;
  });
  return { records, changed, storeBehind };
}

function sameRecord(a: GenerationTask, b: GenerationTask): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}
