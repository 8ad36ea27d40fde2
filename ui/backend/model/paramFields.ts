// A model's parameter schema: its fields, range values, and when a field does not apply.

import { isRecord } from "@/kit";
import { parsedJson } from "./json";
import { readOnce } from "./readOnce";

export interface ParamOption {
  value: string;
  label: string;
}

export interface ParamField {
  key: string;
  name: string;
  desc: string;
  required: boolean;
  options: ParamOption[];
  ignoredWhen: string[];
  min?: number;
  max?: number;
  /** A duration in seconds that multiplies the price. */
  perSecond?: boolean;
  array: boolean;
  maxItems?: number;
}

/** Current parameter values: a text, or a list of texts, per key. */
export type ParamValues = Readonly<Record<string, unknown>>;

const text = (value: unknown) => (typeof value === "string" ? value : "");
const nonEmptyText = (value: unknown): value is string => typeof value === "string" && value !== "";

function optionsOf(value: unknown): ParamOption[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((option): ParamOption[] => {
    if (!isRecord(option) || !nonEmptyText(option.value)) return [];
    return [{ value: option.value, label: nonEmptyText(option.label) ? option.label : option.value }];
  });
}

function fieldOf(entry: unknown): ParamField | null {
  if (!isRecord(entry) || !nonEmptyText(entry.key)) return null;
  const field: ParamField = {
    key: entry.key,
    name: text(entry.name),
    desc: text(entry.desc),
    required: entry.required === true,
    options: optionsOf(entry.options),
    ignoredWhen: Array.isArray(entry.ignoredWhen) ? entry.ignoredWhen.filter(nonEmptyText) : [],
    array: entry.array === true,
  };
  const { min, max } = entry;
  if (Number.isInteger(min) && Number.isInteger(max) && (min as number) <= (max as number)) {
    field.min = min as number;
    field.max = max as number;
  }
  if (typeof entry.perSecond === "boolean") field.perSecond = entry.perSecond;
  if (Number.isInteger(entry.maxItems) && (entry.maxItems as number) > 0) field.maxItems = entry.maxItems as number;
  return field;
}

const fieldsOfSchema = readOnce((schema): readonly ParamField[] => {
  const parsed = parsedJson(schema);
  if (!Array.isArray(parsed)) return [];
  return parsed.map(fieldOf).filter((field): field is ParamField => field !== null);
});

/** The fields of a schema text; anything unreadable gives none. */
export function parseParamFields(schema: unknown): readonly ParamField[] {
  return typeof schema === "string" ? fieldsOfSchema(schema) : [];
}

export function isRangeField(field: ParamField): boolean {
  return field.options.length === 0 && field.min !== undefined && field.max !== undefined;
}

/** The value's number when it is a whole number within the field's bounds (a missing bound is 0). */
export function wholeNumberValue(field: ParamField, value: unknown): number | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  if (!/^[+-]?\d+$/.test(trimmed)) return null;
  const number = Number(trimmed);
  return number >= (field.min ?? 0) && number <= (field.max ?? 0) ? number : null;
}

/** The value as a plain number text when valid, else the fallback when valid, else `min`. */
export function resolveRangeValue(field: ParamField, value: unknown, fallback?: unknown): string | undefined {
  const number = wholeNumberValue(field, value) ?? wholeNumberValue(field, fallback);
  if (number !== null) return String(number);
  return field.min === undefined ? undefined : String(field.min);
}

function normalisedValue(values: ParamValues, key: string): string {
  const value = values[key];
  if (typeof value === "string") return value.trim();
  if (Array.isArray(value)) return `[${value.join(", ")}]`;
  return "";
}

function isPresent(value: unknown): boolean {
  if (Array.isArray(value)) return value.length > 0;
  return typeof value === "string" && value.trim() !== "";
}

function conditionHolds(condition: string, values: ParamValues): boolean {
  const unequal = condition.indexOf("!=", 1);
  if (unequal > 0) {
    const expected = condition.slice(unequal + 2);
    return expected !== "" && expected !== normalisedValue(values, condition.slice(0, unequal));
  }
  const equal = condition.indexOf("=", 1);
  if (equal > 0) {
    const expected = condition.slice(equal + 1);
    return expected !== "" && expected === normalisedValue(values, condition.slice(0, equal));
  }
  return isPresent(values[condition]);
}

export function isFieldIgnored(field: ParamField, values: ParamValues): boolean {
  return field.ignoredWhen.some((condition) => conditionHolds(condition, values));
}
