// The payload's node entries as the paste accepts them. The text may come from any program, so an
// entry of an unknown type or without an offset within the canvas is left out, and the others get
// safe values: sizes a node can be drawn at, or none, and only the style this page writes.

import { isRecord } from "@/kit";
import { nodeKindOf, type NodeType } from "@/nodes/kinds";
import { isUsableCoordinate, isUsableSize } from "../../model/canvasBounds";
import { pageStyle } from "../../model/nodeStyle";
import { hasUnusableFontSize } from "../../model/sizes";
import type { NodeData } from "../../model/types";
import type { ClipboardNode } from "./payload";

/** A node entry as pasted: its id may be missing and its source path is null when absent. */
export interface PasteEntry extends Omit<ClipboardNode, "id" | "type" | "srcPath"> {
  /** Null when the entry has no id that edges or members could name. */
  id: string | null;
  type: NodeType;
  srcPath: string | null;
}

const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);

export function pasteEntries(raw: readonly unknown[]): PasteEntry[] {
  return raw.flatMap((item) => {
    if (!isRecord(item) || !isUsableCoordinate(item.relX) || !isUsableCoordinate(item.relY)) return [];
    const kind = nodeKindOf(item.type);
    if (!kind) return [];
    const entry: PasteEntry = {
      id: textOrNull(item.id),
      type: kind.type,
      relX: item.relX,
      relY: item.relY,
      data: isRecord(item.data) ? withoutUnusableSizes(kind.type, item.data) : {},
      parentId: textOrNull(item.parentId),
      srcPath: textOrNull(item.srcPath),
      srcWf: textOrNull(item.srcWf) ?? "",
    };
    if (isUsableSize(item.width)) entry.width = item.width;
    if (isUsableSize(item.height)) entry.height = item.height;
    if (item.extent === "parent") entry.extent = "parent";
    // A copy from another program may carry a style that hides the node beyond 显示.
    const { style } = pageStyle(item.style);
    if (style) entry.style = style;
    return [entry];
  });
}

/** A node without a data size, or a font size, is drawn at its kind's. */
function withoutUnusableSizes(type: NodeType, data: NodeData): NodeData {
  const kept = { ...data };
  for (const axis of ["width", "height"] as const) if (kept[axis] !== undefined && !isUsableSize(kept[axis])) delete kept[axis];
  if (hasUnusableFontSize(type, kept)) delete kept.fontSize;
  return kept;
}
