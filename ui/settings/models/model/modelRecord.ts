// Changes to one custom model record as the editor makes them. Each answers the changed record,
// or null when the change is refused.

import { parseParamFields } from "@/backend";
import type { CustomModel, CustomModelType, CustomModelVar } from "../../wiring/records";
import { templatesOf } from "./templates";

export const UNNAMED = "未命名模型";

/** Writes the record the editor changed. */
export type SaveModel = (model: CustomModel) => void;

export const MODEL_TYPES: readonly { value: CustomModelType; label: string }[] = [
  { value: "IMAGE", label: "图片" },
  { value: "AUDIO", label: "音频" },
  { value: "VIDEO", label: "视频" },
];

export const typeLabel = (type: CustomModelType) => MODEL_TYPES.find((t) => t.value === type)?.label ?? type;

export const VIDEO_MODES = [
  { kind: "text", label: "文生视频" },
  { kind: "frames", label: "首帧尾帧" },
  { kind: "reference", label: "全能参考" },
  { kind: "extend", label: "视频延长" },
  { kind: "upscale", label: "视频超分" },
] as const;

const trimmedNames = (models: readonly CustomModel[], except?: string) =>
  new Set(models.filter((m) => m.id !== except).map((m) => m.name.trim()));

/** "未命名模型", then the same with a blank and 2, 3, ... */
export function newModelName(models: readonly CustomModel[]): string {
  const taken = trimmedNames(models);
  if (!taken.has(UNNAMED)) return UNNAMED;
  for (let n = 2; ; n++) if (!taken.has(`${UNNAMED} ${n}`)) return `${UNNAMED} ${n}`;
}

export type NameProblem = "blank" | "taken" | null;

export function nameProblem(name: string, models: readonly CustomModel[], id: string): NameProblem {
  const trimmed = name.trim();
  if (trimmed === "") return "blank";
  return trimmedNames(models, id).has(trimmed) ? "taken" : null;
}

export function newModel(models: readonly CustomModel[], id: string, now: string): CustomModel {
  return {
    id,
    name: newModelName(models),
    type: "IMAGE",
    kinds: [],
    enabled: true,
    createTime: now,
    updateTime: now,
    vars: ["baseUrl", "apiKey", "prompt", "taskId"].map((key) => ({ key, value: "" })),
    ...templatesOf("IMAGE"),
    multiImage: true,
    pollIntervalSec: 5,
  };
}

/** Pieces still holding the old type's template take the new type's; edited ones stay. */
export function changeType(model: CustomModel, type: CustomModelType): CustomModel {
  const before = templatesOf(model.type);
  const after = templatesOf(type);
  const next = { ...model, type };
  for (const piece of ["paramsJson", "createTaskCode", "getResultCode"] as const) {
    if (model[piece] === before[piece]) next[piece] = after[piece];
  }
  return next;
}

/** The modes shown as on: the valid stored ones, or all when none is valid. */
export function shownKinds(model: CustomModel): string[] {
  const valid = VIDEO_MODES.map((m) => m.kind).filter((kind) => model.kinds.includes(kind));
  return valid.length > 0 ? valid : VIDEO_MODES.map((m) => m.kind);
}

export function toggleKind(model: CustomModel, kind: string): CustomModel | null {
  const shown = shownKinds(model);
  const on = shown.includes(kind) ? shown.filter((k) => k !== kind) : [...shown, kind];
  if (on.length === 0) return null;
  return { ...model, kinds: VIDEO_MODES.map((m) => m.kind).filter((k) => on.includes(k)) };
}

/** A decimal integer of 0 or more, else no limit. */
export function parseLimit(text: string): number | undefined {
  const value = Number.parseInt(text.trim(), 10);
  return Number.isFinite(value) && value >= 0 ? value : undefined;
}

export function withLimit(model: CustomModel, key: "maxImages" | "maxVideos" | "maxAudios", text: string): CustomModel {
  const { [key]: _old, ...rest } = model;
  const limit = parseLimit(text);
  return limit === undefined ? rest : { ...rest, [key]: limit };
}

/** A whole number of seconds from 1 to 1800, else null. */
export function parsePollInterval(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return value >= 1 && value <= 1800 ? value : null;
}

export interface DefinitionKey {
  key: string;
  array: boolean;
}

/** The definition's trimmed keys, each once, in definition order. */
export function definitionKeys(paramsJson: string): DefinitionKey[] {
  const keys: DefinitionKey[] = [];
  for (const field of parseParamFields(paramsJson)) {
    const key = field.key.trim();
    if (key !== "" && !keys.some((k) => k.key === key)) keys.push({ key, array: field.array });
  }
  return keys;
}

const isDefinitionKey = (model: CustomModel, key: string) => definitionKeys(model.paramsJson).some((k) => k.key === key.trim());

/** The rows not named by the definition, with their place in the table. */
export function freeVars(model: CustomModel): { index: number; entry: CustomModelVar }[] {
  return model.vars.flatMap((entry, index) => (isDefinitionKey(model, entry.key) ? [] : [{ index, entry }]));
}

const replaceAt = <T>(list: readonly T[], index: number, item: T) => list.map((old, i) => (i === index ? item : old));

export function addVar(model: CustomModel): CustomModel {
  return { ...model, vars: [...model.vars, { key: "", value: "" }] };
}

/** Rows named by the definition keep their name and stay. */
export function renameVar(model: CustomModel, index: number, key: string): CustomModel | null {
  const entry = model.vars[index];
  if (!entry || isDefinitionKey(model, entry.key)) return null;
  return { ...model, vars: replaceAt(model.vars, index, { ...entry, key }) };
}

export function deleteVar(model: CustomModel, index: number): CustomModel | null {
  const entry = model.vars[index];
  if (!entry || isDefinitionKey(model, entry.key)) return null;
  return { ...model, vars: model.vars.filter((_, i) => i !== index) };
}

export function setVarValue(model: CustomModel, index: number, value: string): CustomModel {
  const entry = model.vars[index];
  return entry ? { ...model, vars: replaceAt(model.vars, index, { ...entry, value }) } : model;
}

/** The value of a definition key's row; a list key always as a list. */
export function definitionValue(model: CustomModel, key: DefinitionKey): string | string[] {
  const value = model.vars.find((v) => v.key.trim() === key.key)?.value ?? "";
  if (!key.array) return typeof value === "string" ? value : "";
  if (Array.isArray(value)) return value;
  return value === "" ? [] : [value];
}

export function setDefinitionValue(model: CustomModel, key: string, value: string | string[]): CustomModel {
  const index = model.vars.findIndex((v) => v.key.trim() === key);
  if (index < 0) return { ...model, vars: [...model.vars, { key, value }] };
  return { ...model, vars: replaceAt(model.vars, index, { ...model.vars[index]!, value }) };
}
