/** The pull of a magnetic handle toward the pointer, in canvas units. */

import type { XY } from "../../model/types";

/** A handle within this distance of the pointer is the candidate. */
export const CANDIDATE_RANGE = 100;
/** Within this distance the handle reaches for the pointer; beyond it, it rests. */
export const PULL_RANGE = 50;
/** Share of the remaining way covered per frame. */
export const EASING = 0.3;
export const SETTLED = 0.01;

export const distance = (a: XY, b: XY): number => Math.hypot(a.x - b.x, a.y - b.y);

/** The nearest resting centre within the candidate range, or null. */
export function nearestWithin<T>(pointer: XY, handles: Iterable<[T, XY]>, range = CANDIDATE_RANGE): T | null {
  let best: T | null = null;
  let bestDistance = range;
  for (const [handle, centre] of handles) {
    const d = distance(pointer, centre);
    if (d < bestDistance) {
      best = handle;
      bestDistance = d;
    }
  }
  return best;
}

/** Where the handle wants to be displaced to: toward the pointer when it is close, else at rest. */
export function pullTarget(pointer: XY, rest: XY): XY {
  return distance(pointer, rest) < PULL_RANGE ? { x: pointer.x - rest.x, y: pointer.y - rest.y } : { x: 0, y: 0 };
}

/** One frame of easing toward the target; a displacement this close to it is taken as reached. */
export function easeToward(current: XY, target: XY): XY {
  const next = { x: current.x + (target.x - current.x) * EASING, y: current.y + (target.y - current.y) * EASING };
  return distance(next, target) <= SETTLED ? target : next;
}

export const isDisplaced = (offset: XY): boolean => Math.abs(offset.x) > SETTLED || Math.abs(offset.y) > SETTLED;
