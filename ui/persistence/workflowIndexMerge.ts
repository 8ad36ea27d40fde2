// Several windows write the one workflow index, each holding its own copy. Before a write the stored
// list is read again and merged, so that entries another window added, changed or removed since this
// window last synchronised are kept. Projects whose folder is gone are recorded as deleted; their
// entries never come back, however a window changed its older copy.

import { jsonEqual } from "./jsonEqual";

export interface IndexEntry {
  id: string;
}

function byId<T extends IndexEntry>(list: readonly T[]): Map<string, T> {
  return new Map(list.map((entry) => [entry.id, entry]));
}

type Fields = Record<string, unknown>;

/**
 * One entry that both sides hold: a field this window changed since `before` takes its value (a field
 * it removed is removed), every other field follows the stored entry. With no `before` (the entry is
 * new here) every field this window set counts as changed.
 */
function mergeEntry<T extends IndexEntry>(before: T | undefined, local: T, stored: T): T {
  const base = (before ?? {}) as Fields;
  const mine = local as unknown as Fields;
  const merged: Fields = { ...(stored as unknown as Fields) };
  for (const field of new Set([...Object.keys(base), ...Object.keys(mine)])) {
    if (jsonEqual(base[field], mine[field])) continue;
    if (mine[field] === undefined) delete merged[field];
    else merged[field] = mine[field];
  }
  return merged as unknown as T;
}

/**
 * Three-way merge by entry id. `base` is the list both sides started from (what this window last
 * read or wrote), `local` this window's list, `stored` the list now in the store.
 * - Entries both sides hold are merged field by field: this window's changes win, the rest follows
 *   the stored entry.
 * - An entry removed on one side stays removed unless the other side changed it.
 * - An entry whose id is in `deleted` is dropped from both sides.
 * Local order is kept; entries only the store has are appended in their stored order.
 */
export function mergeWorkflowIndex<T extends IndexEntry>(
  base: readonly T[],
  local: readonly T[],
  stored: readonly T[],
  deleted: ReadonlySet<string> = new Set(),
): T[] {
  const baseById = byId(base);
  const storedById = byId(stored);
  const localIds = new Set(local.map((entry) => entry.id));
  const merged: T[] = [];

  for (const entry of local) {
    if (deleted.has(entry.id)) continue;
    const before = baseById.get(entry.id);
    const remote = storedById.get(entry.id);
    if (remote !== undefined) merged.push(mergeEntry(before, entry, remote));
    else if (before === undefined || !jsonEqual(before, entry)) merged.push(entry);
    // Otherwise another window removed an entry this window did not touch.
  }

  for (const remote of stored) {
    if (localIds.has(remote.id) || deleted.has(remote.id)) continue;
    const before = baseById.get(remote.id);
    const removedHere = before !== undefined && jsonEqual(before, remote);
    if (!removedHere) merged.push(remote);
  }
  return merged;
}
