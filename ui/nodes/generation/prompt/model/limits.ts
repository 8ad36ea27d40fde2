// How many references of each kind the chosen model takes.

import { parseParamFields } from "@/backend";
import type { ReferencePanel, ReferenceItem } from "./references";

export interface ReferenceLimits {
  images?: number;
  videos?: number;
  audios?: number;
}

export interface LimitSources {
  /** The parameter schema (`paramsJson`) of the backend record, else of the custom record. */
  schema?: unknown;
  custom?: { maxImages?: number; maxVideos?: number; maxAudios?: number } | null;
}

const KINDS = [
  ["images", "maxImages"],
  ["videos", "maxVideos"],
  ["audios", "maxAudios"],
] as const;

function smallest(...values: (number | undefined)[]): number | undefined {
  const present = values.filter((value): value is number => typeof value === "number" && Number.isFinite(value));
  return present.length > 0 ? Math.min(...present) : undefined;
}

/** The smallest of the schema's `maxItems` and the custom record's maximum; absent means no limit. */
export function referenceLimits(panel: ReferencePanel, { schema, custom }: LimitSources): ReferenceLimits {
  const fields = parseParamFields(schema);
  const limits: ReferenceLimits = {};
  for (const [key, customKey] of panel === "image" ? KINDS.slice(0, 1) : KINDS) {
    const limit = smallest(fields.find((field) => field.key === key)?.maxItems, custom?.[customKey]);
    if (limit !== undefined) limits[key] = limit;
  }
  return limits;
}

const LIMIT_OF_TYPE: Partial<Record<ReferenceItem["type"], keyof ReferenceLimits>> = { image: "images", video: "videos", audio: "audios" };

/** The ids past their kind's limit (the image panel counts every reference as an image). */
export function overLimitIds(panel: ReferencePanel, items: readonly ReferenceItem[], limits: ReferenceLimits): Set<string> {
  const over = new Set<string>();
  const counts = new Map<string, number>();
  for (const item of items) {
    const key = panel === "image" ? "images" : LIMIT_OF_TYPE[item.type];
    if (!key) continue;
    const count = (counts.get(key) ?? 0) + 1;
    counts.set(key, count);
    const limit = limits[key];
    if (limit !== undefined && count > limit) over.add(item.id);
  }
  return over;
}

const OVER_LIMIT_REASONS: Readonly<Record<ReferencePanel, string>> = {
  image: "参考图超出该模型上限，请移除红框图片",
  video: "参考素材超出该模型上限，请移除红框素材",
};

/** Why the generate button is blocked by the references, or null. */
export function referenceBlockReason(panel: ReferencePanel, references: readonly { overLimit: boolean }[]): string | null {
  return references.some((reference) => reference.overLimit) ? OVER_LIMIT_REASONS[panel] : null;
}
