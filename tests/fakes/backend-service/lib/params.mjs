// Checks a generation request's parameters against the model's schema, as a backend would:
// required fields, option and range values, reference lists of inline media, the video mode.
// Answers the problem as text, or nothing for parameters it takes.

import { paramFields } from "./catalogue.mjs";

const MEDIA_LISTS = { images: "image/", videos: "video/", audios: "audio/" };
const WHOLE_NUMBER = /^\s*[+-]?\d+\s*$/;

const present = (value) => (Array.isArray(value) ? value.length > 0 : typeof value === "string" && value.trim() !== "");

function fieldProblem(field, value) {
  const { key } = field;
  if (key in MEDIA_LISTS || field.array) {
    if (!Array.isArray(value) || !value.every((item) => typeof item === "string")) return `${key} 必须是文本列表`;
    if (field.maxItems > 0 && value.length > field.maxItems) return `${key} 最多 ${field.maxItems} 项`;
    const type = MEDIA_LISTS[key];
    if (type && !value.every((item) => item.startsWith(`data:${type}`))) return `${key} 必须是 data:${type}… 地址`;
    return null;
  }
  if (typeof value !== "string") return `${key} 必须是文本`;
  if (Array.isArray(field.options) && field.options.length) {
    return field.options.some((option) => option?.value === value) ? null : `${key} 不支持取值 ${value}`;
  }
  if (Number.isInteger(field.min) && Number.isInteger(field.max)) {
    const number = Number(value);
    return WHOLE_NUMBER.test(value) && number >= field.min && number <= field.max ? null : `${key} 必须是 ${field.min} 到 ${field.max} 的整数`;
  }
  return null;
}

export function paramsProblem(model, params) {
  const fields = paramFields(model);
  const byKey = new Map(fields.map((f) => [f.key, f]));
  for (const field of fields) {
    if (field.required === true && !present(params[field.key])) return `缺少必填参数 ${field.key}`;
  }
  for (const [key, value] of Object.entries(params)) {
    const field = byKey.get(key);
    if (field) {
      const problem = fieldProblem(field, value);
      if (problem) return problem;
    } else if (key === "prompt") {
      if (typeof value !== "string") return "prompt 必须是文本";
    } else if (key === "kind" && model.type === "VIDEO") {
      if (Array.isArray(model.kinds) && model.kinds.length && !model.kinds.includes(value)) return `模型不支持视频模式 ${value}`;
    } else {
      return `模型不支持参数 ${key}`;
    }
  }
  if (model.type === "VIDEO" && Array.isArray(model.kinds) && model.kinds.length && !("kind" in params)) return "缺少视频模式 kind";
  return null;
}
