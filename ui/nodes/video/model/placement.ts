// Where a node made from a video node goes: beside it, on the right.

import type { CanvasNode, XY } from "@/canvas";

export const DERIVED_GAP_PX = 40;
const DEFAULT_VIDEO_WIDTH = 416;

export function derivedPosition(video: CanvasNode): XY {
  const dataWidth = typeof video.data.width === "number" ? video.data.width : undefined;
  const width = video.measured?.width ?? dataWidth ?? DEFAULT_VIDEO_WIDTH;
  return { x: video.position.x + width + DERIVED_GAP_PX, y: video.position.y };
}
