// Geometry of reordering chips by dragging.

export const DRAG_THRESHOLD_PX = 5;
export const EDGE_ZONE_PX = 24;
export const EDGE_SCROLL_PX = 8;

/** The position among the other chips: before the first whose centre lies right of the pointer, else the end. */
export function dropPosition(centres: readonly number[], pointerX: number): number {
  const index = centres.findIndex((centre) => centre > pointerX);
  return index < 0 ? centres.length : index;
}

/** -1, 0 or 1: the way a list scrolls while the pointer is near its left or right edge. */
export function edgeScrollDirection(pointerX: number, left: number, right: number, zone: number): -1 | 0 | 1 {
  if (pointerX < left + zone) return -1;
  if (pointerX > right - zone) return 1;
  return 0;
}
