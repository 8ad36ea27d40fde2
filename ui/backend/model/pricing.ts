// The price of a model call: the base price, the surcharges the chosen values select, and the
// per-second multiplier.

import { isFiniteNumber, isRecord } from "@/kit";
import type { ModelRecord } from "./catalogue";
import { parsedJson } from "./json";
import { isFieldIgnored, parseParamFields, wholeNumberValue, type ParamValues } from "./paramFields";
import { readOnce } from "./readOnce";

/** The key of the image count, which the panel multiplies by instead. */
const COUNT_KEY = "n";
/** The surcharge a non-empty list parameter selects. */
const ANY_ITEMS = "*";

const surchargesOfRules = readOnce((rules): ReadonlyMap<string, ReadonlyMap<string, number>> => {
  const surcharges = new Map<string, Map<string, number>>();
  const parsed = parsedJson(rules);
  if (!isRecord(parsed) || !isRecord(parsed.surcharges)) return surcharges;
  for (const [key, byValue] of Object.entries(parsed.surcharges)) {
    if (!isRecord(byValue)) continue;
    const kept = Object.entries(byValue).filter(
      (entry): entry is [string, number] => Number.isInteger(entry[1]) && (entry[1] as number) >= 0,
    );
    if (kept.length > 0) surcharges.set(key, new Map(kept));
  }
  return surcharges;
});

/** Surcharges by parameter key, then by value, in the rules' order. */
export function parseSurcharges(rules: unknown): ReadonlyMap<string, ReadonlyMap<string, number>> {
  return typeof rules === "string" ? surchargesOfRules(rules) : new Map();
}

function selectedSurchargeValue(value: unknown): string | null {
  if (Array.isArray(value)) return value.length > 0 ? ANY_ITEMS : null;
  if (typeof value === "string" && value.trim() !== "") return value.trim();
  return null;
}

export function unitPrice(model: ModelRecord, values: ParamValues): number {
  if (model.billingMode !== "PER_CALL") return 0;
  let price = Math.max(0, isFiniteNumber(model.inputPrice) ? model.inputPrice : 0);
  const fields = parseParamFields(model.paramsJson);
  const ignored = new Set(fields.filter((field) => isFieldIgnored(field, values)).map((field) => field.key));
  for (const [key, byValue] of parseSurcharges(model.priceRulesJson)) {
    if (key === COUNT_KEY || ignored.has(key)) continue;
    const selected = selectedSurchargeValue(values[key]);
    const surcharge = selected === null ? undefined : byValue.get(selected);
    if (surcharge !== undefined && surcharge > 0) price += surcharge;
  }
  const perSecond = fields.find((field) => field.perSecond === true && field.min !== undefined && field.max !== undefined);
  const seconds = perSecond ? wholeNumberValue(perSecond, values[perSecond.key]) : null;
  if (seconds !== null) price *= seconds;
  return Math.max(0, price);
}

/** The price of `count` calls: its whole part, at least 1. */
export function totalPrice(model: ModelRecord, values: ParamValues, count: unknown): number {
  const calls = isFiniteNumber(count) ? Math.max(1, Math.trunc(count)) : 1;
  return unitPrice(model, values) * calls;
}
