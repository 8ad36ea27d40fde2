// How the parameter picker shows its parameters: which are visible, the trigger's summary, group
// titles, ratio previews and slider positions.

import { isFieldIgnored, isRangeField, type ParamField } from "@/backend";
import type { ParamMap } from "./currentValues";

export const NO_PARAMS_LABEL = "选择参数";

/** Hidden while their condition holds for the current values; a field without options or range never shows. */
export function visibleParamFields(fields: readonly ParamField[], values: Readonly<ParamMap>): ParamField[] {
  return fields.filter((field) => (field.options.length > 0 || isRangeField(field)) && !isFieldIgnored(field, values));
}

function currentOptionLabel(field: ParamField, value: string | undefined): string {
  const option = field.options.find((candidate) => candidate.value === value) ?? field.options[0];
  return option?.label ?? "";
}

export function paramTriggerLabel(visible: readonly ParamField[], values: Readonly<ParamMap>): string {
  const parts = visible
    .map((field) => {
      const value = values[field.key];
      if (isRangeField(field)) return value === undefined ? "" : formattedRangeValue(field, value);
      return currentOptionLabel(field, value);
    })
    .filter((part) => part !== "");
  return parts.length > 0 ? parts.join(" · ") : NO_PARAMS_LABEL;
}

const TITLE_STOPS = /[：:；;，,]/;

export function paramGroupTitle(field: ParamField): string {
  const name = field.name.trim();
  if (name !== "") return name;
  const lead = field.desc.split(TITLE_STOPS)[0]!.trim();
  return lead !== "" ? lead : field.key;
}

const RATIO = /^(\d+(?:\.\d+)?):(\d+(?:\.\d+)?)$/;
const PREVIEW_BOX_PX = 16;
const MIN_SIDE_PX = 4;
const OTHER_SIDE_PX = 12;

export function isRatioGroup(field: ParamField): boolean {
  return field.options.some((option) => RATIO.test(option.value));
}

/** The preview rectangle of a ratio button: the ratio fitted into 16 px, no side under 4 px. */
export function ratioRectangle(value: string): { width: number; height: number } {
  const match = RATIO.exec(value);
  if (!match) return { width: OTHER_SIDE_PX, height: OTHER_SIDE_PX };
  const w = Number(match[1]);
  const h = Number(match[2]);
  const scale = PREVIEW_BOX_PX / Math.max(w, h);
  if (!Number.isFinite(scale)) return { width: OTHER_SIDE_PX, height: OTHER_SIDE_PX };
  return { width: Math.max(MIN_SIDE_PX, Math.round(w * scale)), height: Math.max(MIN_SIDE_PX, Math.round(h * scale)) };
}

/** The slider's position: the value when it is an integer within the range, else the minimum. */
export function sliderValue(field: ParamField, value: string | undefined): number {
  const min = field.min ?? 0;
  const trimmed = value?.trim() ?? "";
  if (!/^[+-]?\d+$/.test(trimmed)) return min;
  const number = Number(trimmed);
  return number >= min && number <= (field.max ?? min) ? number : min;
}

export function formattedRangeValue(field: ParamField, value: number | string): string {
  return field.perSecond === true ? `${value}s` : String(value);
}
