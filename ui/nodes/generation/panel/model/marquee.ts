// The slide of an overflowing option description: to its end plus a little, at 50 px per second.

export const MARQUEE_HOVER_DELAY_MS = 600;
/** Pointer movement that arms the hover timer again. */
export const MARQUEE_REARM_DISTANCE_PX = 4;
const SPEED_PX_PER_S = 50;
const END_GAP_PX = 2;
const MIN_MS = 2_000;
const MAX_MS = 15_000;

export interface MarqueeSlide {
  distance: number;
  durationMs: number;
}

export function marqueeSlide(overflow: number): MarqueeSlide | null {
  if (!(overflow > 0)) return null;
  const durationMs = Math.min(MAX_MS, Math.max(MIN_MS, Math.round((overflow / SPEED_PX_PER_S) * 1000)));
  return { distance: overflow + END_GAP_PX, durationMs };
}

export function movedBeyond(from: { x: number; y: number }, to: { x: number; y: number }): boolean {
  return Math.hypot(to.x - from.x, to.y - from.y) > MARQUEE_REARM_DISTANCE_PX;
}
