// Which parts of the canvas the pointer is within reach of. Zoomed far out, a node's handles and an
// edge's wide picking stroke are left out of the page (hundreds of them, in view on every pan
// frame, show nothing there) and drawn only while the pointer comes near them. A connection being
// drawn needs no more: it looks for handles within its radius of the pointer, inside that reach.

import type { XY } from "../../model/types";

/** A rectangle in canvas units. */
export interface Area {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface PointerReach {
  /**
   * Follows whether the pointer is within `area` (read again on every check, null when there is
   * none); `onChange` is told each time that flips. Answers how to stop.
   */
  watch(key: string, area: () => Area | null, onChange: () => void): () => void;
  isNear(key: string): boolean;
  /** The pointer's canvas point, null while it is nowhere that counts; each call reads the areas again. */
  pointerAt(point: XY | null): void;
}

interface Watched {
  area: () => Area | null;
  onChange: () => void;
  near: boolean;
}

const contains = (area: Area, point: XY): boolean =>
  point.x >= area.left && point.x <= area.right && point.y >= area.top && point.y <= area.bottom;

export function createPointerReach(): PointerReach {
  const watched = new Map<string, Watched>();
  let pointer: XY | null = null;

  const nearNow = (item: Watched): boolean => {
    if (!pointer) return false;
    const area = item.area();
    return area !== null && contains(area, pointer);
  };

  const check = (item: Watched) => {
    const near = nearNow(item);
    if (near === item.near) return;
    item.near = near;
    item.onChange();
  };

  const checkAll = () => {
    for (const item of watched.values()) check(item);
  };

  return {
    watch(key, area, onChange) {
      const item: Watched = { area, onChange, near: false };
      item.near = nearNow(item);
      watched.set(key, item);
      return () => {
        if (watched.get(key) === item) watched.delete(key);
      };
    },
    isNear: (key) => watched.get(key)?.near === true,
    pointerAt(point) {
      if (point === null && pointer === null) return;
      pointer = point;
      checkAll();
    },
  };
}

/** The rectangle around a set of boxes, each grown by `margin` on every side; null without boxes. */
export function grownUnion(boxes: Iterable<Area>, margin: number): Area | null {
  let union: Area | null = null;
  for (const box of boxes) {
    union = union
      ? { left: Math.min(union.left, box.left), top: Math.min(union.top, box.top), right: Math.max(union.right, box.right), bottom: Math.max(union.bottom, box.bottom) }
      : { ...box };
  }
  return union && { left: union.left - margin, top: union.top - margin, right: union.right + margin, bottom: union.bottom + margin };
}
