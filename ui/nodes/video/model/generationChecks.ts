// The video panel's checks beyond the mode: reference kinds the model does not declare, required
// schema fields the node cannot fill, whether the prompt is required, and the red frames.

import { parseParamFields, isRangeField, type ModelRecord, type ParamField } from "@/backend";
import { modeRefusal, modeRejects, type ReferenceCounts, type ReferenceKind, type VideoMode } from "./modes";

const KIND_FIELDS: Readonly<Record<ReferenceKind, { key: string; label: string }>> = {
  image: { key: "images", label: "参考图片" },
  video: { key: "videos", label: "参考视频" },
  audio: { key: "audios", label: "参考音频" },
};
const KINDS: readonly ReferenceKind[] = ["image", "video", "audio"];

export function referenceCounts(references: readonly { type: string }[]): ReferenceCounts {
  const counts = { image: 0, video: 0, audio: 0 };
  for (const { type } of references) if (type in counts) counts[type as ReferenceKind] += 1;
  return counts;
}

/** The reference kinds a backend model's schema has fields for; null (no restriction) without one. */
export function declaredKinds(backend: ModelRecord | undefined): ReadonlySet<ReferenceKind> | null {
  if (!backend) return null;
  const keys = new Set(parseParamFields(backend.paramsJson).map((field) => field.key));
  return new Set(KINDS.filter((kind) => keys.has(KIND_FIELDS[kind].key)));
}

/** Undeclared kinds first (images, videos, audios), then the mode's requirements. */
export function modeAndKindRefusal(mode: VideoMode, counts: ReferenceCounts, declared: ReadonlySet<ReferenceKind> | null): string | null {
  const undeclared = declared && KINDS.find((kind) => counts[kind] > 0 && !declared.has(kind));
  if (undeclared) return `当前模型不支持${KIND_FIELDS[undeclared].label}，请移除这类素材`;
  return modeRefusal(mode, counts);
}

function requiredFieldName(field: ParamField): string {
  const name = field.name.trim();
  if (name !== "") return name;
  const lead = field.desc.split(/[：:，,。]/)[0]!.trim();
  return lead !== "" ? lead : field.key;
}

function missingRequiredField(field: ParamField, counts: ReferenceCounts, prompt: string): string | null {
  const name = requiredFieldName(field);
  const kind = KINDS.find((entry) => KIND_FIELDS[entry].key === field.key);
  if (kind) return counts[kind] === 0 ? `缺少${name}（必填）：请在上游连接${KIND_FIELDS[kind].label}` : null;
  if (field.key === "prompt") return prompt.trim() === "" ? `请先填写${name}（必填）` : null;
  if (field.options.length === 0 && !isRangeField(field)) return `缺少${name}（必填）：当前界面没有该参数的填写入口`;
  return null;
}

/** The first required field of a backend model's schema that the node leaves empty. */
export function requiredFieldRefusal(backend: ModelRecord | undefined, counts: ReferenceCounts, prompt: string): string | null {
  if (!backend) return null;
  for (const field of parseParamFields(backend.paramsJson)) {
    const missing = field.required ? missingRequiredField(field, counts, prompt) : null;
    if (missing !== null) return missing;
  }
  return null;
}

/** Always for a custom model or none; a backend model may make it optional with a "prompt" field. */
export function isPromptRequired(backend: ModelRecord | undefined): boolean {
  if (!backend) return true;
  const field = parseParamFields(backend.paramsJson).find((entry) => entry.key === "prompt");
  return field === undefined || field.required;
}

/** The references the mode or the model does not take, framed in red like those past the limits. */
export function rejectedReferences(
  references: readonly { id: string; type: string }[],
  mode: VideoMode,
  declared: ReadonlySet<ReferenceKind> | null,
): Set<string> {
  const seen = { image: 0, video: 0, audio: 0 };
  const rejected = new Set<string>();
  for (const reference of references) {
    if (!(reference.type in seen)) continue;
    const kind = reference.type as ReferenceKind;
    const position = seen[kind]++;
    if (modeRejects(mode, kind, position) || (declared !== null && !declared.has(kind))) rejected.add(reference.id);
  }
  return rejected;
}
