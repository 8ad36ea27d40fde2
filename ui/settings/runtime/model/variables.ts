// The values a run's code sees as `vars`, and the texts its placeholders receive.

import { parseParamFields } from "@/backend";

export type VariableMap = Record<string, unknown>;

/** A row of a model's variable table. */
export interface VariableRow {
  key: string;
  value: string | string[];
}

/** One entry per row with a key (the later row wins), then the extra values over them. */
export function variableMap(table: readonly VariableRow[], extra: Readonly<VariableMap> = {}): VariableMap {
  const rows = table.filter((row) => row.key.trim() !== "").map((row) => [row.key.trim(), row.value] as const);
  // fromEntries and spreading define own properties, so a key like "__proto__" stays a key.
  return { ...Object.fromEntries(rows), ...extra };
}

/** Placeholders always receive text: texts as they are, anything else as JSON. */
export function placeholderTexts(map: Readonly<VariableMap>): Map<string, string> {
  const texts = new Map<string, string>();
  for (const [key, value] of Object.entries(map)) {
    if (key.trim() === "" || value === null || value === undefined) continue;
    texts.set(key, typeof value === "string" ? value : (JSON.stringify(value) ?? String(value)));
  }
  return texts;
}

function arrayKeys(paramsJson: string): Set<string> {
  return new Set(parseParamFields(paramsJson).filter((field) => field.array).map((field) => field.key.trim()));
}

function asList(value: string | string[]): string[] {
  if (Array.isArray(value)) return value.filter((item) => item.trim() !== "");
  return value.trim() === "" ? [] : [value];
}

/** The table as a task sees it: rows of list parameters as lists, left out when empty. */
export function taskVariableRows(model: { vars: readonly VariableRow[]; paramsJson: string }): VariableRow[] {
  const lists = arrayKeys(model.paramsJson);
  return model.vars.flatMap((row): VariableRow[] => {
    if (!lists.has(row.key.trim())) return [row];
    const list = asList(row.value);
    return list.length > 0 ? [{ key: row.key, value: list }] : [];
  });
}

/** The variables of a task: the table as a task sees it, the node's values over it. */
export function customTaskVariables(
  model: { vars: readonly VariableRow[]; paramsJson: string },
  values: Readonly<VariableMap>,
): VariableMap {
  const map = variableMap(taskVariableRows(model), values);
  for (const key of arrayKeys(model.paramsJson)) {
    const value = map[key];
    if (Array.isArray(value) && value.length === 0) delete map[key];
  }
  return map;
}
