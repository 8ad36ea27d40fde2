// Where a node made from a video node goes: beside it on the right, level with it, when that spot is
// free; else straight below that spot, on the first place where it meets no other node.

import { absolutePositionsOf, shownSize, type CanvasNode, type XY } from "@/canvas";
import { NODE_KINDS, nodeKindOf, type Size } from "../../kinds";
import type { DerivedKind } from "./toolNames";

export const DERIVED_GAP_PX = 40;
const DEFAULT_VIDEO_WIDTH = 416;
/** Room kept free around the new node: half the gap, so that two derived nodes stand a gap apart. */
const CLEARANCE_PX = DERIVED_GAP_PX / 2;

interface Box extends XY, Size {}

function videoWidth(video: CanvasNode): number {
  const dataWidth = typeof video.data.width === "number" ? video.data.width : undefined;
  return video.measured?.width ?? dataWidth ?? DEFAULT_VIDEO_WIDTH;
}

type AbsolutePosition = ReturnType<typeof absolutePositionsOf>;

/** A node's size as drawn; for a node not sized yet (one just made), its kind's usual size. */
function sizeOf(node: CanvasNode): Size {
  const shown = shownSize(node);
  if (shown.width > 0 && shown.height > 0) return shown;
  return nodeKindOf(node.type)?.estimatedSize ?? shown;
}

/** The boxes of the nodes that a column from `left` of `width` crosses, top edge first. */
function boxesInColumn(nodes: readonly CanvasNode[], absolute: AbsolutePosition, left: number, width: number): Box[] {
  const boxes: Box[] = [];
  for (const node of nodes) {
    const size = sizeOf(node);
    const at = absolute(node.id)!;
    if (at.x < left + width + CLEARANCE_PX && left - CLEARANCE_PX < at.x + size.width) boxes.push({ ...at, ...size });
  }
  return boxes.sort((a, b) => a.y - b.y);
}

/** The top-left corner of a new node of the kind made from `video`, among the canvas's `nodes`. */
export function derivedPosition(video: CanvasNode, kind: DerivedKind, nodes: readonly CanvasNode[]): XY {
  const absolute = absolutePositionsOf(nodes);
  const origin = absolute(video.id) ?? video.position;
  const size = NODE_KINDS[kind].estimatedSize;
  const x = origin.x + videoWidth(video) + DERIVED_GAP_PX;
  let y = origin.y;
  // Moving down only ever passes boxes, so one walk over them in order of their top edges finds
  // the first free place.
  for (const box of boxesInColumn(nodes, absolute, x, size.width)) {
    if (box.y >= y + size.height + CLEARANCE_PX) break;
    if (box.y + box.height > y - CLEARANCE_PX) y = box.y + box.height + DERIVED_GAP_PX;
  }
  return { x, y };
}
