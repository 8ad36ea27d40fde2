// The trimmed range of a video node: entering trim mode, moving its two ends, and whether a range
// may be saved.

/** The shortest range that is kept apart while dragging, in seconds. */
export const TRIM_GAP_S = 0.1;
/** The shortest segment the trim tool saves. */
export const MIN_SEGMENT_S = 0.2;

export interface TrimRange {
  start: number;
  end: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The range trim mode opens with, or null when the duration is not known yet. */
export function openingRange(position: number, duration: number): TrimRange | null {
  if (!(duration > 0 && Number.isFinite(duration))) return null;
  const at = Number.isFinite(position) ? position : 0;
  return { start: clamp(at, 0, Math.max(0, duration - TRIM_GAP_S)), end: duration };
}

export type TrimEnd = "start" | "end";

/** The range with one end moved to the pointer's time, kept apart from the other end. */
export function movedRange(range: TrimRange, end: TrimEnd, time: number, duration: number): TrimRange {
  if (end === "start") return { ...range, start: clamp(time, 0, Math.max(0, range.end - TRIM_GAP_S)) };
  return { ...range, end: clamp(time, range.start + TRIM_GAP_S, Math.max(range.start + TRIM_GAP_S, duration)) };
}

/** Why the range cannot be saved (a message that closes by itself), or null. */
export function trimRefusal(range: TrimRange): string | null {
  if (!(range.end > range.start)) return "结束时间必须大于开始时间";
  if (range.end - range.start < MIN_SEGMENT_S) return "裁剪片段太短（至少 0.2 秒）";
  return null;
}

/** The time under a pointer on a bar spanning the duration; null for a bar of no width. */
export function timeOnBar(pointerX: number, bar: { left: number; width: number }, duration: number): number | null {
  if (!(bar.width > 0)) return null;
  return clamp((pointerX - bar.left) / bar.width, 0, 1) * (Number.isFinite(duration) ? duration : 0);
}
