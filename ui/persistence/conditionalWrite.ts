// Writes of a value computed from the one stored: the value is set only if no other window wrote the
// key since it was read; otherwise it is read, computed and tried again.

import type { StoreHandle } from "@/native";

/** Rounds of re-reading after another window wrote first, before the write counts as failed. */
const MERGED_WRITE_ATTEMPTS = 20;

/**
 * Applies `merge` to the stored value and sets the result unless another window wrote the key in
 * between; rejects with `conflict` when that keeps happening. Answers the value set (not yet saved).
 * A merge that reads other keys does so after the key's revision was taken, so a window that writes
 * those keys before this key is never overlooked.
 */
export async function setMerged<T>(
  store: StoreHandle,
  key: string,
  merge: (stored: unknown) => T | Promise<T>,
  conflict: string,
): Promise<T> {
  for (let attempt = 0; attempt < MERGED_WRITE_ATTEMPTS; attempt++) {
    const stored = await store.getWithRevision(key);
    const merged = await merge(stored.exists ? stored.value : undefined);
    if ((await store.setIfRevision(key, merged, stored.revision)).ok) return merged;
  }
  throw conflict;
}

/** `setMerged`, then saves the file. */
export async function writeMerged<T>(
  store: StoreHandle,
  key: string,
  merge: (stored: unknown) => T | Promise<T>,
  conflict: string,
): Promise<T> {
  const merged = await setMerged(store, key, merge, conflict);
  await store.save();
  return merged;
}
