// The image panel's count of images, offered like a parameter but stored in the node's `count`.

import type { ParamField } from "@/backend";

export const COUNT_KEY = "count";
export const DEFAULT_COUNT = "1张";
const COUNT_VALUES = ["1张", "2张", "4张"] as const;

export const COUNT_FIELD: ParamField = {
  key: COUNT_KEY,
  name: "生成数量",
  desc: "",
  required: false,
  options: COUNT_VALUES.map((value) => ({ value, label: value })),
  ignoredWhen: [],
  array: false,
};

export function countNumber(count: unknown): number {
  if (count === "2张") return 2;
  if (count === "4张") return 4;
  return 1;
}

export function storedCount(count: unknown): string {
  return typeof count === "string" && count !== "" ? count : DEFAULT_COUNT;
}
