// Several windows write the one workflow index, each holding its own copy. Before a write the stored
// list is read again and merged, so that entries another window added, changed or removed since this
// window last synchronised are kept.

import { jsonEqual } from "./jsonEqual";

export interface IndexEntry {
  id: string;
}

function byId<T extends IndexEntry>(list: readonly T[]): Map<string, T> {
  return new Map(list.map((entry) => [entry.id, entry]));
}

/**
 * Three-way merge by entry id. `base` is the list both sides started from (what this window last
 * read or wrote), `local` this window's list, `stored` the list now in the store.
 * - An entry this window changed or added wins; one it left untouched follows the stored list.
 * - An entry removed on one side stays removed unless the other side changed it.
 * Local order is kept; entries only the store has are appended in their stored order.
 */
export function mergeWorkflowIndex<T extends IndexEntry>(base: readonly T[], local: readonly T[], stored: readonly T[]): T[] {
  const baseById = byId(base);
  const storedById = byId(stored);
  const localIds = new Set(local.map((entry) => entry.id));
  const merged: T[] = [];

  for (const entry of local) {
    const before = baseById.get(entry.id);
    const remote = storedById.get(entry.id);
    const changedHere = before === undefined || !jsonEqual(before, entry);
    if (remote !== undefined) merged.push(changedHere ? entry : remote);
    else if (changedHere) merged.push(entry);
    // Otherwise another window removed an entry this window did not touch.
  }

  for (const remote of stored) {
    if (localIds.has(remote.id)) continue;
    const before = baseById.get(remote.id);
    const removedHere = before !== undefined && jsonEqual(before, remote);
    if (!removedHere) merged.push(remote);
  }
  return merged;
}
