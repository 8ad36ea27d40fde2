// Where a node made from a video node goes: beside it on the right, level with it, when that spot is
// free; else straight below that spot, on the first place where it meets no other node.

import { absolutePositionsOf, nodeSize, type CanvasNode, type XY } from "@/canvas";
import { NODE_KINDS, type Size } from "../../kinds";
import { imageNodeSize } from "../../image/model/imageNodeSize";
import type { DerivedKind } from "./toolNames";

export const DERIVED_GAP_PX = 40;
/** Room kept free around the new node: half the gap, so that two derived nodes stand a gap apart. */
const CLEARANCE_PX = DERIVED_GAP_PX / 2;

interface Box extends XY, Size {}

type AbsolutePosition = ReturnType<typeof absolutePositionsOf>;

const positive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

/**
 * The size a node made from `video` will be drawn at, where the video tells it: a frame has the
 * video's proportions, a segment the video's size. Null for a sound track, and while the video node
 * has no size of its own yet (its proportions are not known).
 */
export function derivedNodeSize(video: CanvasNode, kind: DerivedKind): Size | null {
  const { width, height } = video.data;
  if (kind === "audio" || !positive(width) || !positive(height)) return null;
  return kind === "video" ? { width, height } : imageNodeSize(width, height);
}

/** The boxes of the nodes that a column from `left` of `width` crosses, top edge first. */
function boxesInColumn(nodes: readonly CanvasNode[], absolute: AbsolutePosition, left: number, width: number): Box[] {
  const boxes: Box[] = [];
  for (const node of nodes) {
    const size = nodeSize(node);
    const at = absolute(node.id)!;
    if (at.x < left + width + CLEARANCE_PX && left - CLEARANCE_PX < at.x + size.width) boxes.push({ ...at, ...size });
  }
  return boxes.sort((a, b) => a.y - b.y);
}

/**
 * The top-left corner of a new node of the kind made from `video`, among the canvas's `nodes`: it
 * takes the room the new node will have (else its kind's estimate), as the earlier ones do.
 */
export function derivedPosition(video: CanvasNode, kind: DerivedKind, nodes: readonly CanvasNode[]): XY {
  const absolute = absolutePositionsOf(nodes);
  const origin = absolute(video.id) ?? video.position;
  const size = derivedNodeSize(video, kind) ?? NODE_KINDS[kind].estimatedSize;
  const x = origin.x + nodeSize(video).width + DERIVED_GAP_PX;
  let y = origin.y;
  // Moving down only ever passes boxes, so one walk over them in order of their top edges finds
  // the first free place.
  for (const box of boxesInColumn(nodes, absolute, x, size.width)) {
    if (box.y >= y + size.height + CLEARANCE_PX) break;
    if (box.y + box.height > y - CLEARANCE_PX) y = box.y + box.height + DERIVED_GAP_PX;
  }
  return { x, y };
}
