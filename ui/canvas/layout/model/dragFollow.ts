/**
 * Where the selection frame and its toolbar stand while a drag moves what they frame. Each keeps
 * the place it had when the drag began and is shifted from there by whole pixels: the shifted
 * element is a layer of its own that the compositor moves, where a box given a new place has the
 * page repaint both the place it left and the place it took on every move.
 */

import type { Rect } from "./selectionItems";

export interface Point {
  x: number;
  y: number;
}

export interface Placed {
  /** Where the element is laid out. */
  at: Point;
  /** The whole-pixel shift that brings it to where the frame is now; zero outside a drag. */
  shift: Point;
}

export interface FramePlacement {
  frame: Placed & { width: number; height: number };
  /** The toolbar's top-left corner. */
  toolbar: Placed;
}

function placed(now: Point, start: Point): Placed {
  return { at: { x: start.x, y: start.y }, shift: { x: Math.round(now.x - start.x), y: Math.round(now.y - start.y) } };
}

/**
 * The placement of a frame now at `frame`; `dragStart` is where it stood when the drag began, null
 * outside a drag; `toolbarAt` gives the toolbar's corner for a frame.
 */
export function placeFrame(frame: Rect, dragStart: Rect | null, toolbarAt: (frame: Rect) => Point): FramePlacement {
  const start = dragStart ?? frame;
  return {
    frame: { ...placed(frame, start), width: frame.width, height: frame.height },
    toolbar: placed(toolbarAt(frame), toolbarAt(start)),
  };
}
