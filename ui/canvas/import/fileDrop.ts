// Files dropped onto the window from another program: imported where they land, when that is on
// the canvas.

import type { ScreenPoint } from "../view/viewApi";

/** The shell's drag-and-drop event; positions are physical pixels of the window's client area. */
export interface DragDropPayload {
  type: string;
  paths?: readonly string[];
  position?: { x: number; y: number };
}

/**
 * Marks a panel that lies over the canvas without being part of it (the asset library): files
 * dropped onto it are not imported.
 */
export const OUTSIDE_CANVAS_ATTRIBUTE = "data-outside-canvas";

export interface DropPlace {
  /** Answers the element at a page point, or null. */
  elementAt(point: ScreenPoint): Element | null;
  canvas: Element | null;
  devicePixelRatio: number | undefined;
}

export interface CanvasDrop {
  paths: readonly string[];
  point: ScreenPoint;
}

/** The paths and page point of a drop onto the canvas, or null for anything else. */
export function canvasDropOf(payload: DragDropPayload, place: DropPlace): CanvasDrop | null {
  if (payload.type !== "drop" || !payload.paths?.length || !payload.position || !place.canvas) return null;
  const ratio = place.devicePixelRatio || 1;
  const point = { x: payload.position.x / ratio, y: payload.position.y / ratio };
  const target = place.elementAt(point);
  const onCanvas = target && place.canvas.contains(target) && !target.closest(`[${OUTSIDE_CANVAS_ATTRIBUTE}]`);
  return onCanvas ? { paths: payload.paths, point } : null;
}
