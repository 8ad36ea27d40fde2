// A record that several windows change key by key (the settings) is written as this window's changes
// laid over the record stored at that moment, so that keys another window changed meanwhile stay.

import { isRecord, type JsonRecord } from "@/kit";
import { jsonEqual } from "./jsonEqual";

/**
 * Three-way merge of JSON values. `base` is the value this window's changes started from, `local`
 * the value with them, `stored` the value now in the store. Where `local` differs from `base` it
 * wins; everything else follows `stored`. Objects on all three sides are merged member by member;
 * any other value (a list, a text, null) is taken whole. A member this window removed is removed.
 */
export function mergeRecord(base: unknown, local: unknown, stored: unknown): unknown {
  if (jsonEqual(base, local)) return stored;
  if (!isRecord(base) || !isRecord(local) || !isRecord(stored)) return local;
  const merged: JsonRecord = { ...stored };
  for (const key of new Set([...Object.keys(base), ...Object.keys(local)])) {
    const value = mergeRecord(base[key], local[key], stored[key]);
    if (value === undefined) delete merged[key];
    else merged[key] = value;
  }
  return merged;
}
