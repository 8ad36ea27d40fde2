// Result addresses found in what an extractor returned.

import { isRecord, type JsonRecord } from "@/kit";

const RESULT_ADDRESS = /^(https?:\/\/|data:(image|video|audio)\/)/i;
const ADDRESS_FIELDS = ["url", "src", "image", "video", "audio"] as const;
const LIST_FIELDS = ["urls", "images", "resultUrls", "result_urls", "results"] as const;

export const isResultAddress = (text: string): boolean => RESULT_ADDRESS.test(text);

const isPresent = (value: unknown) => value !== undefined && value !== null;

export function addressesIn(value: unknown): string[] {
  if (typeof value === "string") return isResultAddress(value) ? [value] : [];
  if (Array.isArray(value)) return value.flatMap(addressesIn);
  if (isRecord(value)) {
    const field = ADDRESS_FIELDS.find((name) => isPresent(value[name]));
    return field === undefined ? [] : addressesIn(value[field]);
  }
  return [];
}

/** The first list field that holds addresses, else the object searched as a single result. */
export function topLevelAddresses(value: JsonRecord): string[] {
  for (const field of LIST_FIELDS) {
    const found = addressesIn(value[field]);
    if (found.length > 0) return found;
  }
  return addressesIn(value);
}

/** The first non-blank text among the fields, trimmed. */
export function firstText(value: JsonRecord, fields: readonly string[]): string | null {
  for (const field of fields) {
    const text = value[field];
    if (typeof text === "string" && text.trim() !== "") return text.trim();
  }
  return null;
}

export function firstPresent(value: JsonRecord, fields: readonly string[]): unknown {
  const field = fields.find((name) => isPresent(value[name]));
  return field === undefined ? undefined : value[field];
}
