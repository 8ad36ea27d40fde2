// The projects whose folder a window removed, kept in the workflow index file beside the index, so
// that no window's older copy of such an entry brings it back. Newest last.

/** Deletions remembered; older ones are forgotten (only a window left open that long could hold them). */
export const DELETED_WORKFLOWS_LIMIT = 500;

/** The remembered ids of a stored value; anything but a list of texts counts as none. */
export function deletedIds(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.slice(-DELETED_WORKFLOWS_LIMIT).filter((id): id is string => typeof id === "string");
}

/** The stored ids with the added ones after them, each once, the oldest dropped beyond the limit. */
export function withDeleted(stored: unknown, added: Iterable<string>): string[] {
  const ids = deletedIds(stored);
  const known = new Set(ids);
  for (const id of added) {
    if (known.has(id)) continue;
    known.add(id);
    ids.push(id);
  }
  return ids.slice(-DELETED_WORKFLOWS_LIMIT);
}
