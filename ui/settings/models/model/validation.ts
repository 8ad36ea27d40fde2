// Checking a parameter definition before the node panel reads it: errors stop it, warnings say
// what the panel will make of it.

import { isRecord } from "@/kit";

export interface Validation {
  ok: boolean;
  message: string;
  /** Indexes of the items that have errors, ascending. */
  items: number[];
}

const EXAMPLE = `[{ "key": "size", "name": "尺寸", "options": [{ "label": "1024×1024", "value": "1024x1024" }] }]`;
const NOT_SHOWN = "不会出现在节点面板里（只有带 options 的组才会渲染）";

interface Findings {
  errors: { item: number; text: string }[];
  warnings: string[];
}

function checkOptions(item: Record<string, unknown>, index: number, label: string, found: Findings): void {
  const error = (text: string) => void found.errors.push({ item: index, text });
  const warning = (text: string) => void found.warnings.push(text);
  const { options } = item;
  if (options === undefined) return warning(`${label}没有 options，${NOT_SHOWN}。`);
  if (!Array.isArray(options)) return error(`${label}的 options 必须是数组。`);
  if (options.length === 0) return warning(`${label}的 options 是空的，${NOT_SHOWN}。`);
  options.forEach((option, j) => {
    if (!isRecord(option)) error(`${label}的 options[${j}] 不是对象。`);
    else if (typeof option.value !== "string" || option.value === "") error(`${label}的 options[${j}] 缺少 value（必须是非空字符串）。`);
  });
}

function checkItems(items: unknown[]): Findings {
  const found: Findings = { errors: [], warnings: [] };
  const seen = new Set<string>();
  items.forEach((item, index) => {
    const label = `第 ${index + 1} 项`;
    if (!isRecord(item)) return void found.errors.push({ item: index, text: `${label}不是对象。` });
    const key = typeof item.key === "string" ? item.key.trim() : "";
    if (key === "") {
      found.errors.push({ item: index, text: `${label}缺少 key（必须是非空字符串）。` });
    } else {
      if (seen.has(key)) found.warnings.push(`${label}的 key「${key}」与前面重复，面板里两组的选中状态会互相串。`);
      if (key === "n") found.warnings.push(`${label}的 key 是「n」，自定义模型会忽略这一组（数量由节点面板固定提供）。`);
      seen.add(key);
    }
    checkOptions(item, index, label, found);
  });
  return found;
}

export function validateParamsJson(text: string): Validation {
  if (text.trim() === "") return { ok: false, message: "参数定义为空，没有可校验的内容。", items: [] };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    return { ok: false, message: `JSON 语法错误：${error instanceof Error ? error.message : String(error)}`, items: [] };
  }
  if (!Array.isArray(parsed)) return { ok: false, message: `顶层必须是数组，例如：${EXAMPLE}`, items: [] };
  const { errors, warnings } = checkItems(parsed);
  if (errors.length > 0) {
    return {
      ok: false,
      message: [...errors.map((e) => e.text), ...warnings].join("\n"),
      items: [...new Set(errors.map((e) => e.item))].sort((a, b) => a - b),
    };
  }
  return { ok: true, message: [`格式正确：共 ${parsed.length} 组参数。`, ...warnings].join("\n"), items: [] };
}
