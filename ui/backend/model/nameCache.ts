// The local cache of model names and logos, so that a node whose model has left the catalogue can
// still show what it was.

import { isFiniteNumber, isRecord } from "@/kit";
import { sameLogo, storedLogo, type ModelLogo } from "./logos";
import type { ModelOption } from "./modelOptions";

export interface NameCacheEntry {
  name: string;
  logo: ModelLogo | null;
  /** When the entry last changed, in milliseconds since 1970. */
  at: number;
}

export type NameCache = Map<string, NameCacheEntry>;

/** The readable entries of a stored cache; anything else counts as empty. */
export function readNameCache(stored: unknown): NameCache {
  const cache: NameCache = new Map();
  if (!isRecord(stored)) return cache;
  for (const [id, entry] of Object.entries(stored)) {
    if (!isRecord(entry) || typeof entry.name !== "string" || entry.name === "") continue;
    cache.set(id, { name: entry.name, logo: storedLogo(entry.logo), at: isFiniteNumber(entry.at) ? entry.at : 0 });
  }
  return cache;
}

/** Brings the entries of the options up to date; answers whether any changed. */
export function recordOptions(cache: NameCache, options: readonly ModelOption[], now: number): boolean {
  let changed = false;
  for (const option of options) {
    const entry = cache.get(option.id);
    if (entry && entry.name === option.name && sameLogo(entry.logo, option.logo)) continue;
    cache.set(option.id, { name: option.name, logo: option.logo, at: now });
    changed = true;
  }
  return changed;
}

/** Drops the entries that changed longest ago until at most `limit` remain. */
export function trimNameCache(cache: NameCache, limit: number): void {
  if (cache.size <= limit) return;
  const oldestFirst = [...cache].sort(([, a], [, b]) => a.at - b.at);
  for (const [id] of oldestFirst.slice(0, cache.size - limit)) cache.delete(id);
}
