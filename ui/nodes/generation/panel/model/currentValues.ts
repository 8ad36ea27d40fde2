// One resolved value per offered parameter: the stored one while still valid, else the node's
// legacy field, else the field's first option or its minimum.

import { isRangeField, resolveRangeValue, type ParamField } from "@/backend";
import type { NodeData } from "@/canvas";
import { COUNT_KEY, storedCount } from "./countParam";
import type { GenerationKind } from "./kinds";

export type ParamMap = Record<string, string>;

/** Older nodes kept these choices in fields of their own; "1.5K" is no longer a resolution. */
function legacyValue(kind: GenerationKind, key: string, data: NodeData): unknown {
  if (kind === "image") {
    if (key === "aspect_ratio") return data.aspectRatio;
    if (key === "resolution") return data.resolution === "1.5K" ? "1K" : data.resolution;
  }
  if (kind === "video") {
    if (key === "duration") return data.duration;
    if (key === "ratio" || key === "aspect_ratio") return data.ratio;
  }
  return undefined;
}

export function storedParams(data: NodeData): ParamMap {
  const params = data.params;
  if (typeof params !== "object" || params === null || Array.isArray(params)) return {};
  return Object.fromEntries(Object.entries(params).filter((entry): entry is [string, string] => typeof entry[1] === "string"));
}

function resolvedValue(field: ParamField, stored: unknown, legacy: unknown): string | undefined {
  if (isRangeField(field)) return resolveRangeValue(field, stored, legacy);
  const isOption = (value: unknown) => field.options.some((option) => option.value === value);
  if (isOption(stored)) return stored as string;
  if (isOption(legacy)) return legacy as string;
  return field.options[0]?.value;
}

export function currentParamValues(kind: GenerationKind, fields: readonly ParamField[], data: NodeData): ParamMap {
  const params = storedParams(data);
  const values: ParamMap = {};
  for (const field of fields) {
    const value =
      field.key === COUNT_KEY && kind === "image"
        ? storedCount(data.count)
        : resolvedValue(field, params[field.key], legacyValue(kind, field.key, data));
    if (value !== undefined) values[field.key] = value;
  }
  return values;
}
