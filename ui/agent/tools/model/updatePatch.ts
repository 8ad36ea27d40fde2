// The change that `update_canvas_node` asks of a node: the data fields to set, the names it
// reports, and the text that must first go into a new script file.

import { isRecord, type JsonRecord } from "@/kit";
import type { CanvasNode, NodeData } from "@/canvas";
import { labelArg } from "./labelArg";
import { scriptFileOf } from "./nodeContent";

export interface UpdatePlan {
  patch: NodeData;
  fields: string[];
  /** Text for a new script file; its reference joins the patch once written. */
  scriptText: string | null;
}

const MEDIA_TYPES = new Set(["image", "video", "audio"]);

export function planUpdate(node: CanvasNode, args: JsonRecord): UpdatePlan {
  const plan: UpdatePlan = { patch: {}, fields: [], scriptText: null };
  const set = (field: string, value: unknown) => {
    plan.patch[field] = value;
    plan.fields.push(field);
  };
  const metadata = isRecord(args.metadata) ? args.metadata : {};

  const label = labelArg(args.label);
  if (label !== null) set("label", label);
  if (typeof args.content === "string") {
    if (node.type === "text" && scriptFileOf(node) !== null) {
      plan.scriptText = args.content;
      plan.fields.push("script");
    } else if (node.type === "text") {
      set("content", args.content);
    } else if (MEDIA_TYPES.has(node.type)) {
      set("prompt", args.content);
    }
  }
  if (typeof metadata.aspect_ratio === "string") {
    if (node.type === "image") set("aspectRatio", metadata.aspect_ratio);
    else if (node.type === "video") set("ratio", metadata.aspect_ratio);
  }
  if (typeof metadata.resolution === "string" && node.type === "image") set("resolution", metadata.resolution);
  return plan;
}
