import type { XY } from "../../model/types";

export const GRID_STEP = 15;

export function snapToGrid(point: XY): XY {
  return { x: Math.round(point.x / GRID_STEP) * GRID_STEP, y: Math.round(point.y / GRID_STEP) * GRID_STEP };
}
