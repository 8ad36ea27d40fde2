// Upkeep of the local cache of model names and logos, shared by all windows through local storage.

import { MODEL_META_CACHE_LIMIT, readModelMetaCache, writeModelMetaCache } from "@/persistence";
import { MEDIA_MODEL_TYPES } from "../model/catalogue";
import type { ModelLogo } from "../model/logos";
import { readNameCache, recordOptions, trimNameCache, type NameCache } from "../model/nameCache";
import { modelOptions, onModelOptionsChange } from "./catalogue";
import { backendRuntime } from "./runtime";

let cache: NameCache | null = null;
let started = false;

function loadedCache(): NameCache {
  cache ??= readNameCache(readModelMetaCache());
  return cache;
}

function recordCurrentOptions(): void {
  // Read again, so that entries another window wrote meanwhile are kept.
  const entries = (cache = readNameCache(readModelMetaCache()));
  const now = backendRuntime().clock.now();
  let changed = false;
  for (const type of MEDIA_MODEL_TYPES) changed = recordOptions(entries, modelOptions(type), now) || changed;
  if (!changed) return;
  trimNameCache(entries, MODEL_META_CACHE_LIMIT);
  writeModelMetaCache(Object.fromEntries(entries));
}

/** Once per page: now, and after every change of the catalogue or the custom models. */
export function startModelNameCache(): void {
  if (started) return;
  started = true;
  recordCurrentOptions();
  onModelOptionsChange(recordCurrentOptions);
}

export function cachedModelMeta(id: string): { id: string; name: string; logo: ModelLogo | null } | undefined {
  const entry = loadedCache().get(id);
  return entry && { id, name: entry.name, logo: entry.logo };
}
