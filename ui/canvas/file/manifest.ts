/** Manifest entries: one per stored file of a kind, keyed by the file's MD5. */

import { isRecord, textOr } from "@/kit";
import type { SavedMedia } from "./mediaAccess";

export interface ManifestEntry {
  md5: string;
  ext: string;
  path: string;
  name: string;
  size: number;
  /** Ids of the nodes that referenced the file at the last autosave before the manifest was written. */
  refs: string[];
  createdAt: number;
}

export type ManifestEntries = Map<string, ManifestEntry>;

/** Reads a stored list: entries without a text md5 are skipped; of two with one md5 the later wins. */
export function parseManifest(raw: unknown): ManifestEntries {
  const entries: ManifestEntries = new Map();
  if (!Array.isArray(raw)) return entries;
  for (const item of raw) {
    if (!isRecord(item) || typeof item.md5 !== "string") continue;
    entries.delete(item.md5);
    entries.set(item.md5, {
      md5: item.md5,
      ext: textOr(item.ext, ""),
      path: textOr(item.path, ""),
      name: textOr(item.name, ""),
      size: typeof item.size === "number" ? item.size : 0,
      refs: Array.isArray(item.refs) ? item.refs.filter((ref): ref is string => typeof ref === "string") : [],
      createdAt: typeof item.createdAt === "number" ? item.createdAt : 0,
    });
  }
  return entries;
}

/**
 * Adds a stored file, or refreshes the path, name and size of the entry it already has (empty
 * values never replace known ones). Answers whether the manifest changed.
 */
export function upsertEntry(entries: ManifestEntries, saved: SavedMedia, createdAt: number): boolean {
  const known = entries.get(saved.md5);
  if (!known) {
    entries.set(saved.md5, {
      md5: saved.md5,
      ext: saved.ext,
      path: saved.path,
      name: saved.name,
      size: saved.size,
      refs: [],
      createdAt,
    });
    return true;
  }
  const path = saved.path || known.path;
  const name = saved.name || known.name;
  const size = saved.size || known.size;
  if (path === known.path && name === known.name && size === known.size) return false;
  entries.set(saved.md5, { ...known, path, name, size });
  return true;
}

/** The stored list, in insertion order. */
export function manifestList(entries: ManifestEntries): ManifestEntry[] {
  return [...entries.values()];
}

export function copyEntry(entry: ManifestEntry): ManifestEntry {
  return { ...entry, refs: [...entry.refs] };
}
