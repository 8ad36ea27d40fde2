// The data of a node the agent asks for, read from its loosely typed arguments.

import { isFiniteNumber, isRecord, type JsonRecord } from "@/kit";
import type { NodeData } from "@/canvas";
import type { Size } from "@/nodes/kinds";
import { labelArg } from "./labelArg";

export const CREATABLE_TYPES = ["text", "image", "video", "audio", "group"] as const;
export type CreatableType = (typeof CREATABLE_TYPES)[number];

export function isCreatableType(value: unknown): value is CreatableType {
  return typeof value === "string" && (CREATABLE_TYPES as readonly string[]).includes(value);
}

export interface CreateRequest {
  type: CreatableType;
  data: NodeData;
  size: Size;
  sourceId: string | null;
}

const SIZES: Readonly<Record<CreatableType, Size>> = {
  text: { width: 437, height: 169 },
  image: { width: 480, height: 270 },
  video: { width: 416, height: 234 },
  audio: { width: 240, height: 80 },
  group: { width: 437, height: 200 },
};

const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);

/** A finite duration rounded to whole seconds, as text when above 0. */
function durationText(value: unknown): string | null {
  if (!isFiniteNumber(value)) return null;
  const seconds = Math.round(value);
  return seconds > 0 ? String(seconds) : null;
}

function dataFor(type: CreatableType, args: JsonRecord, metadata: JsonRecord): NodeData {
  const content = textOrNull(args.content) ?? "";
  const aspectRatio = textOrNull(metadata.aspect_ratio);
  switch (type) {
    case "text":
      return { content, kind: args.kind, width: 437, height: 169 };
    case "image":
      return {
        image: null,
        kind: args.kind,
        aspectRatio: aspectRatio ?? "16:9",
        resolution: textOrNull(metadata.resolution) ?? "2K",
        count: "1张",
        prompt: content,
        width: 480,
        height: 270,
      };
    case "video":
      return {
        video: null,
        ratio: aspectRatio ?? "16:9",
        duration: durationText(metadata.duration_seconds) ?? "15",
        prompt: content,
        width: 416,
        height: 234,
      };
    case "audio":
      return { audio: null, prompt: content, width: 240, height: 80 };
    case "group":
      return {};
  }
}

/**
 * Without a label of its own a text node is named after its kind (it must carry no label key for
 * that); any other node gets an empty one, which the node factory replaces by its type's numbered name.
 */
function labelField(type: CreatableType, label: string | null): NodeData {
  if (label !== null) return { label };
  return type === "text" ? {} : { label: "" };
}

/** The request for a valid `node_type`; the label goes first in the data when there is one. */
export function readCreateRequest(type: CreatableType, args: JsonRecord): CreateRequest {
  const metadata = isRecord(args.metadata) ? args.metadata : {};
  const label = labelArg(args.label);
  const sourceId = typeof metadata.source_node_id === "string" && metadata.source_node_id !== "" ? metadata.source_node_id : null;
  const data = dataFor(type, args, metadata);
  return { type, data: { ...labelField(type, label), ...data }, size: SIZES[type], sourceId };
}
