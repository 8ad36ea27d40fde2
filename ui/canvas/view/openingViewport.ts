// The viewport a workflow without a saved one opens at: all its shown nodes fitted, worked out from
// the nodes' drawn sizes before the component draws any of them (its own fit waits for every node
// to be drawn and measured once).

import { getViewportForBounds } from "@xyflow/react";
import { absolutePositionsOf } from "../layout/model/geometry";
import { knownSize } from "../model/sizes";
import type { CanvasNode } from "../model/types";
import { FIT_VIEW_OPTIONS, type Viewport } from "./model/viewport";

/** Null when no node is shown, or the pane has no size yet. */
export function fittedViewport(nodes: readonly CanvasNode[], pane: { width: number; height: number }): Viewport | null {
  if (!(pane.width > 0) || !(pane.height > 0)) return null;
  const absolute = absolutePositionsOf(nodes);
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const node of nodes) {
    if (node.data.hidden === true) continue;
    const at = absolute(node.id)!;
    const { width = 0, height = 0 } = knownSize(node);
    left = Math.min(left, at.x);
    top = Math.min(top, at.y);
    right = Math.max(right, at.x + width);
    bottom = Math.max(bottom, at.y + height);
  }
  if (left === Infinity) return null;
  const { minZoom, maxZoom, padding } = FIT_VIEW_OPTIONS;
  const bounds = { x: left, y: top, width: right - left, height: bottom - top };
  return getViewportForBounds(bounds, pane.width, pane.height, minZoom, maxZoom, padding);
}
