/** Where new nodes go: centred on a point, snapped to the grid, fanned out when added repeatedly. */

import { estimatedSize } from "./sizes";
import type { XY } from "./types";

export const GRID_STEP = 15;
/** Repeated additions at the canvas centre step this far right and down, over this many places. */
export const FAN_OUT_STEP = 20;
export const FAN_OUT_PLACES = 8;

export function snapToGrid(value: number): number {
  return Math.round(value / GRID_STEP) * GRID_STEP;
}

/** The top left of a node of the type centred on the canvas point. */
export function topLeftCentredOn(type: string, point: XY, snap: boolean): XY {
  const size = estimatedSize(type);
  const x = point.x - size.width / 2;
  const y = point.y - size.height / 2;
  return snap ? { x: snapToGrid(x), y: snapToGrid(y) } : { x, y };
}

/** The screen offset of the next node added at the canvas centre. */
export function fanOutOffset(nodeCount: number): number {
  return (nodeCount % FAN_OUT_PLACES) * FAN_OUT_STEP;
}
