// Custom model records as read from the settings: every entry normalised, or dropped.

import { boolOr, isFiniteNumber, isRecord, textOr } from "@/kit";

export type CustomModelType = "IMAGE" | "AUDIO" | "VIDEO";

export interface CustomModelVar {
  key: string;
  value: string | string[];
}

export interface CustomModel {
  id: string;
  name: string;
  type: CustomModelType;
  kinds: string[];
  enabled: boolean;
  createTime: string;
  updateTime: string;
  vars: CustomModelVar[];
  paramsJson: string;
  multiImage: boolean;
  pollIntervalSec: number;
  maxImages?: number;
  maxVideos?: number;
  maxAudios?: number;
  createTaskCode: string;
  getResultCode: string;
}

const MODEL_TYPES: readonly CustomModelType[] = ["IMAGE", "AUDIO", "VIDEO"];
const DEFAULT_POLL_INTERVAL_SEC = 5;
const MIN_POLL_INTERVAL_SEC = 1;
const MAX_POLL_INTERVAL_SEC = 1800;


function normalizeKinds(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const kinds = value.filter((k): k is string => typeof k === "string" && k !== "");
  return [...new Set(kinds)];
}

function normalizeVars(value: unknown): CustomModelVar[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry): CustomModelVar[] => {
    if (!isRecord(entry) || typeof entry.key !== "string") return [];
    const raw = entry.value;
    const varValue = typeof raw === "string" ? raw : Array.isArray(raw) ? raw.filter((v): v is string => typeof v === "string") : "";
    return [{ key: entry.key, value: varValue }];
  });
}

function normalizePollInterval(value: unknown): number {
  if (!isFiniteNumber(value) || value <= 0) return DEFAULT_POLL_INTERVAL_SEC;
  return Math.min(MAX_POLL_INTERVAL_SEC, Math.max(MIN_POLL_INTERVAL_SEC, Math.round(value)));
}

function optionalCount(value: unknown): number | undefined {
  return isFiniteNumber(value) && value >= 0 ? Math.round(value) : undefined;
}

function normalizeCustomModel(entry: Record<string, unknown>, id: string, name: string): CustomModel {
  const model: CustomModel = {
    id,
    name,
    type: MODEL_TYPES.includes(entry.type as CustomModelType) ? (entry.type as CustomModelType) : "IMAGE",
    kinds: normalizeKinds(entry.kinds),
    enabled: boolOr(entry.enabled, true),
    createTime: textOr(entry.createTime, ""),
    updateTime: textOr(entry.updateTime, ""),
    vars: normalizeVars(entry.vars),
    paramsJson: textOr(entry.paramsJson, ""),
    multiImage: boolOr(entry.multiImage, true),
    pollIntervalSec: normalizePollInterval(entry.pollIntervalSec),
    createTaskCode: textOr(entry.createTaskCode, ""),
    getResultCode: textOr(entry.getResultCode, ""),
  };
  for (const key of ["maxImages", "maxVideos", "maxAudios"] as const) {
    const count = optionalCount(entry[key]);
    if (count !== undefined) model[key] = count;
  }
  return model;
}

/** A non-list reads as empty; entries without a usable id or name, or repeating an id, are dropped. */
export function normalizeCustomModels(value: unknown): CustomModel[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const models: CustomModel[] = [];
  for (const entry of value) {
    if (!isRecord(entry)) continue;
    const { id, name } = entry;
    if (typeof id !== "string" || id === "" || seen.has(id) || typeof name !== "string") continue;
    seen.add(id);
    models.push(normalizeCustomModel(entry, id, name));
  }
  return models;
}

function sameVarValue(a: string | string[], b: string | string[]): boolean {
  if (typeof a === "string" || typeof b === "string") return a === b;
  return a.length === b.length && a.every((item, i) => item === b[i]);
}

function sameModel(a: CustomModel, b: CustomModel): boolean {
  const scalarKeys = [
    "id", "name", "type", "enabled", "createTime", "updateTime", "paramsJson", "multiImage",
    "pollIntervalSec", "maxImages", "maxVideos", "maxAudios", "createTaskCode", "getResultCode",
  ] as const;
  return (
    scalarKeys.every((key) => a[key] === b[key]) &&
    a.kinds.length === b.kinds.length &&
    a.kinds.every((kind, i) => kind === b.kinds[i]) &&
    a.vars.length === b.vars.length &&
    a.vars.every((v, i) => v.key === b.vars[i]!.key && sameVarValue(v.value, b.vars[i]!.value))
  );
}

/** Entry by entry and field by field, so subscribers hear only of real changes. */
export function sameCustomModels(a: readonly CustomModel[], b: readonly CustomModel[]): boolean {
  return a.length === b.length && a.every((model, i) => sameModel(model, b[i]!));
}
