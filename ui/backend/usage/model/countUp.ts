// The balance's count from one known value to the next: cubic ease-out over a fixed time.

export const COUNT_UP_MS = 280;

/** The shown value at time fraction `t` (0 to 1). */
export function countUpValue(from: number, to: number, t: number): number {
  const clamped = Math.min(1, Math.max(0, t));
  return Math.round(from + (to - from) * (1 - (1 - clamped) ** 3));
}
