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

/** The part of the canvas element no tool covers, in the element's coordinates. */
export interface Area {
  left: number;
  top: number;
  right: number;
  bottom: number;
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
  const x = Math.max(area.left + AREA_MARGIN_PX, Math.min(centred, area.right - AREA_MARGIN_PX - toolbar.width));
  return { x, y };
}
