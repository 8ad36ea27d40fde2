// The backend's model catalogue as the page holds it: every record, and the records of each type.

import { isRecord } from "@/kit";

export const MODEL_TYPES = ["CHAT", "IMAGE", "EMBEDDING", "AUDIO", "VIDEO"] as const;
export type ModelType = (typeof MODEL_TYPES)[number];
/** The types whose models the pickers offer. */
export const MEDIA_MODEL_TYPES = ["IMAGE", "AUDIO", "VIDEO"] as const satisfies readonly ModelType[];
export type MediaModelType = (typeof MEDIA_MODEL_TYPES)[number];

/** One model as the backend describes it; every key may be missing or of another type. */
export interface ModelRecord {
  code?: unknown;
  name?: unknown;
  type?: unknown;
  enabled?: unknown;
  /** Video modes the model serves; missing or empty: every mode. */
  kinds?: unknown;
  icon?: unknown;
  remark?: unknown;
  provider?: unknown;
  paramsJson?: unknown;
  priceRulesJson?: unknown;
  billingMode?: unknown;
  inputPrice?: unknown;
  billedByVideoDuration?: unknown;
  [key: string]: unknown;
}

export interface Catalogue {
  all: readonly ModelRecord[];
  byType: Readonly<Record<ModelType, readonly ModelRecord[]>>;
}

/** The catalogue of an answer, or null when the answer is no list. */
export function catalogueOf(answer: unknown): Catalogue | null {
  if (!Array.isArray(answer)) return null;
  const all = answer.filter(isRecord) as ModelRecord[];
  const byType = Object.fromEntries(MODEL_TYPES.map((type) => [type, all.filter((model) => model.type === type)]));
  return { all, byType: byType as Record<ModelType, ModelRecord[]> };
}

export function modelCode(model: ModelRecord): string {
  return typeof model.code === "string" ? model.code : "";
}

export function isModelEnabled(model: { enabled?: unknown }): boolean {
  return model.enabled === true;
}

/** A model serves a mode when none is asked for, it names no modes, or it names that one. */
export function servesMode(kinds: unknown, mode: string | undefined): boolean {
  if (mode === undefined || !Array.isArray(kinds) || kinds.length === 0) return true;
  return kinds.includes(mode);
}

export function findModel(catalogue: Catalogue | null, code: string): ModelRecord | undefined {
  return catalogue?.all.find((model) => model.code === code);
}
