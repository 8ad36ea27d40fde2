// Which side of its anchor a popup opens on, so that it shows whole inside the area around it
// (the window, or the canvas that cuts what crosses its edges).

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

/** The part of the window, in window pixels, a popup keeps inside; null while unknown. */
export type PopupArea = () => VerticalSpan | null;

const windowArea: PopupArea = () => ({ top: 0, bottom: window.innerHeight });

/** The preferred side, or the other one where the preferred would cross the area's edge and the other has the room. */
export function popupSide(preferred: PopupSide, anchor: VerticalSpan, popupHeight: number, area: VerticalSpan): PopupSide {
  const room = { above: anchor.top - area.top, below: area.bottom - anchor.bottom };
  const other = preferred === "above" ? "below" : "above";
  return room[preferred] < popupHeight && room[other] >= popupHeight ? other : preferred;
}

/**
 * Hook: the side the popup (anchored to its parent element, `gap` px away from it) opens on,
 * measured after each drawing before it is painted, since its rows may change its height.
 */
export function usePopupSide(
  popupRef: RefObject<HTMLElement | null>,
  preferred: PopupSide,
  area: PopupArea = windowArea,
  gap = 0,
): PopupSide {
  const [side, setSide] = useState(preferred);
  useLayoutEffect(() => {
    const popup = popupRef.current;
    const bounds = area();
    if (!popup?.parentElement || !bounds) return;
    setSide(popupSide(preferred, popup.parentElement.getBoundingClientRect(), popup.getBoundingClientRect().height + gap, bounds));
  });
  return side;
}
