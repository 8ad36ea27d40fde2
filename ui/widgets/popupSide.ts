// Which side of its anchor a popup opens on, so that it shows whole inside the area around it
// (the window, or the canvas that cuts what crosses its edges) and clear of what is drawn over
// that area (the canvas's own tools, which would cover it).

import { useLayoutEffect, useState, type RefObject } from "react";

export type PopupSide = "above" | "below";

/** The top and bottom edges of a box, in window pixels. */
export interface VerticalSpan {
  top: number;
  bottom: number;
}

/** A box's edges, in window pixels. */
export interface Edges extends VerticalSpan {
  left: number;
  right: number;
}

/** Where a box placed at `left`, `top` goes to keep `gap` px clear of the area's right and bottom edges, never crossing its left and top edges. */
export function placeInside(
  box: { left: number; top: number; width: number; height: number },
  area: Edges,
  gap: number,
): { left: number; top: number } {
  const along = (start: number, size: number, low: number, high: number) => Math.max(low, Math.min(start, high - gap - size));
  return { left: along(box.left, box.width, area.left, area.right), top: along(box.top, box.height, area.top, area.bottom) };
}

/** The part of the window a popup keeps inside, and the boxes drawn over it there, which a popup must not go under; in window pixels. */
export interface PopupBounds extends VerticalSpan {
  covers?: readonly Edges[];
}

/** Where the popup keeps inside; null while unknown. */
export type PopupArea = (popup: Element) => PopupBounds | null;

export const windowArea: PopupArea = () => ({ top: 0, bottom: window.innerHeight });

/**
 * The span a popup across `columns` has on either side of its anchor: the area's, ended on each
 * side where a box drawn over the area across those columns begins (at the anchor, for a box
 * beside it).
 */
export function clearSpan(bounds: PopupBounds, anchor: VerticalSpan, columns: { left: number; right: number }): VerticalSpan {
  let { top, bottom } = bounds;
  for (const cover of bounds.covers ?? []) {
    if (cover.right <= columns.left || cover.left >= columns.right) continue;
    if (cover.bottom > anchor.bottom) bottom = Math.min(bottom, Math.max(cover.top, anchor.bottom));
    if (cover.top < anchor.top) top = Math.max(top, Math.min(cover.bottom, anchor.top));
  }
  return { top, bottom };
}

/** The room on either side of the anchor inside the area. */
function roomAround(anchor: VerticalSpan, area: VerticalSpan): Record<PopupSide, number> {
  return { above: anchor.top - area.top, below: area.bottom - anchor.bottom };
}

/** The preferred side, or the other one where the preferred would cross the area's edge and the other has the room. */
export function popupSide(preferred: PopupSide, anchor: VerticalSpan, popupHeight: number, area: VerticalSpan): PopupSide {
  const room = roomAround(anchor, area);
  const other = preferred === "above" ? "below" : "above";
  return room[preferred] < popupHeight && room[other] >= popupHeight ? other : preferred;
}

/**
 * Where a drawn popup opens: its side, and the height, in its own CSS pixels (a popup on the
 * zoomed canvas is drawn scaled), it is cut to where neither side holds it whole (null where it fits).
 */
export interface PopupPlace {
  side: PopupSide;
  cutTo: number | null;
}

/** Where a drawn popup, `gap` px from its anchor, opens (`popupSide` on its measured box); null while its area is unknown. */
export function drawnPopupPlace(popup: Element, anchor: Element, preferred: PopupSide, area: PopupArea, gap: number): PopupPlace | null {
  const bounds = area(popup);
  if (!bounds) return null;
  const box = popup.getBoundingClientRect();
  const at = anchor.getBoundingClientRect();
  const span = clearSpan(bounds, at, box);
  const side = popupSide(preferred, at, box.height + gap, span);
  const room = roomAround(at, span)[side] - gap;
  if (room >= box.height) return { side, cutTo: null };
  // Cut short, it keeps the gap from what ends its room as well.
  const scale = popup instanceof HTMLElement && popup.offsetHeight > 0 ? box.height / popup.offsetHeight : 1;
  return { side, cutTo: Math.max(0, room - gap) / scale };
}

/**
 * Hook: the side the popup (anchored to its parent element unless told, `gap` px away from it) opens on,
 * measured after each drawing before it is painted, since its rows may change its height.
 */
export function usePopupSide(
  popupRef: RefObject<HTMLElement | null>,
  preferred: PopupSide,
  area: PopupArea = windowArea,
  gap = 0,
  /** The anchor, where the popup is drawn elsewhere than in it. */
  anchorRef?: RefObject<HTMLElement | null>,
): PopupSide {
  const [side, setSide] = useState(preferred);
  useLayoutEffect(() => {
    const popup = popupRef.current;
    const anchor = anchorRef?.current ?? popup?.parentElement;
    const next = popup && anchor && drawnPopupPlace(popup, anchor, preferred, area, gap);
    if (next) setSide(next.side);
  });
  return side;
}
