/**
 * Where the selection frame and its toolbar stand while a drag moves what they frame. Each keeps
 * the place it had when the drag began and is shifted from there by whole pixels: the shifted
 * element is a layer of its own that the compositor moves, where a box given a new place has the
 * page repaint both the place it left and the place it took on every move.
 */

import type { Rect } from "./selectionItems";

/** Space between the toolbar and the top edge of what it stands over. */
export const TOOLBAR_GAP_PX = 12;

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
  /** The toolbar's anchor: the middle of the frame's top edge, the gap above it. */
  toolbar: Placed;
}

const toolbarPoint = (rect: Rect): Point => ({ x: rect.x + rect.width / 2, y: rect.y - TOOLBAR_GAP_PX });

function placed(now: Point, start: Point): Placed {
  return { at: { x: start.x, y: start.y }, shift: { x: Math.round(now.x - start.x), y: Math.round(now.y - start.y) } };
}

/** The placement of a frame now at `frame`; `dragStart` is where it stood when the drag began, null outside a drag. */
export function placeFrame(frame: Rect, dragStart: Rect | null): FramePlacement {
  const start = dragStart ?? frame;
  return {
    frame: { ...placed(frame, start), width: frame.width, height: frame.height },
    toolbar: placed(toolbarPoint(frame), toolbarPoint(start)),
  };
}
