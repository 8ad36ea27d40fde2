/**
 * Where the selection toolbar stands: centred over the frame's top edge when it fits there whole,
 * else below the frame (unless something hangs under it), else at the top of the clear area; always whole inside that area, since
 * the canvas element it is drawn in cuts whatever crosses its edges.
 */

import type { Point } from "./dragFollow";
import type { Rect } from "./selectionItems";

/** Space between the toolbar and the edge of the frame it stands by. */
export const TOOLBAR_GAP_PX = 12;
/** Least space between the toolbar and the edges of the clear area. */
export const AREA_MARGIN_PX = 8;

/** Edges of a box, in the canvas element's coordinates. */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * The part of the canvas element the tools over its edges leave clear (the rail over its left
 * edge), with the tools standing in its bottom-right corner (the controls, the minimap), which
 * the toolbar keeps off as well.
 */
export interface Area extends Box {
  corner?: readonly Box[];
}

export interface Size {
  width: number;
  height: number;
}

const meets = (frame: Rect, area: Area) =>
  frame.x < area.right && frame.x + frame.width > area.left && frame.y < area.bottom && frame.y + frame.height > area.top;

/**
 * The toolbar's top-left corner for a frame. `clearBelow` is false where the frame has something
 * under it the toolbar must not cover (a single selected node's generation panel).
 */
export function toolbarCorner(frame: Rect, toolbar: Size, area: Area, clearBelow = true): Point {
  const centred = frame.x + frame.width / 2 - toolbar.width / 2;
  const above = frame.y - TOOLBAR_GAP_PX - toolbar.height;
  // A frame out of sight takes its toolbar along.
  if (!meets(frame, area)) return { x: centred, y: above };

  const top = area.top + AREA_MARGIN_PX;
  const below = frame.y + frame.height + TOOLBAR_GAP_PX;
  let y = top;
  if (above >= top) y = above;
  else if (clearBelow && below + toolbar.height <= area.bottom - AREA_MARGIN_PX) y = below;
  // Too narrow an area keeps the toolbar's start in sight.
  const x = Math.max(area.left + AREA_MARGIN_PX, leftOfCorner(Math.min(centred, area.right - AREA_MARGIN_PX - toolbar.width), y, toolbar, area.corner ?? []));
  return { x, y };
}

/** Where a toolbar at (x, y) goes to keep off the tools in the corner: left of each one it would meet. */
function leftOfCorner(x: number, y: number, toolbar: Size, corner: readonly Box[]): number {
  const margin = AREA_MARGIN_PX;
  // Rightmost first: once left of a tool, the toolbar stays clear of those further right.
  for (const tool of [...corner].sort((a, b) => b.left - a.left)) {
    const meets = x < tool.right + margin && x + toolbar.width > tool.left - margin && y < tool.bottom + margin && y + toolbar.height > tool.top - margin;
    if (meets) x = tool.left - margin - toolbar.width;
  }
  return x;
}
