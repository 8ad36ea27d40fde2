// Generation calls counted per local date and hour, over a sliding window of the last 30 dates.

import { isRecord } from "@/kit";

export const HOURS_PER_DAY = 24;
/** Today and the 29 dates before it. */
export const KEPT_DATES = 30;

export interface CallStats {
  /** "YYYY-MM-DD" (local calendar date) → 24 counts, one per local hour. */
  readonly days: Readonly<Record<string, readonly number[]>>;
}

export interface DailyCount {
  date: string;
  count: number;
}

export const EMPTY_CALL_STATS: CallStats = Object.freeze({ days: Object.freeze({}) });

const DATE_KEY = /^\d{4}-\d{2}-\d{2}$/;

const twoDigits = (value: number) => String(value).padStart(2, "0");

export function dateKey(time: number | Date): string {
  const at = new Date(time);
  return `${String(at.getFullYear()).padStart(4, "0")}-${twoDigits(at.getMonth() + 1)}-${twoDigits(at.getDate())}`;
}

/** The local date `back` calendar days before the one of `time` (daylight saving has no say). */
export function dateBefore(time: number | Date, back: number): string {
  const at = new Date(time);
  return dateKey(new Date(at.getFullYear(), at.getMonth(), at.getDate() - back));
}

function readCounts(value: readonly unknown[]): number[] {
  const counts = new Array<number>(HOURS_PER_DAY).fill(0);
  value.slice(0, HOURS_PER_DAY).forEach((entry, hour) => {
    if (typeof entry === "number" && Number.isFinite(entry) && entry > 0) counts[hour] = Math.trunc(entry);
  });
  return counts;
}

/** Whatever the store holds, as a record: anything unreadable counts as empty. */
export function readCallStats(value: unknown): CallStats {
  if (!isRecord(value) || !isRecord(value.days)) return EMPTY_CALL_STATS;
  const days: Record<string, number[]> = {};
  for (const [date, counts] of Object.entries(value.days)) {
    if (DATE_KEY.test(date) && Array.isArray(counts)) days[date] = readCounts(counts);
  }
  return { days };
}

/** Keeps the dates from 29 days before `time`'s date on. */
export function keepRecentDates(stats: CallStats, time: number | Date): CallStats {
  const oldest = dateBefore(time, KEPT_DATES - 1);
  return { days: Object.fromEntries(Object.entries(stats.days).filter(([date]) => date >= oldest)) };
}

/** One more call at `time`; dates that fell out of the window are dropped. */
export function addCall(stats: CallStats, time: number | Date): CallStats {
  const date = dateKey(time);
  const counts = [...(stats.days[date] ?? new Array<number>(HOURS_PER_DAY).fill(0))];
  const hour = new Date(time).getHours();
  counts[hour] = (counts[hour] ?? 0) + 1;
  return keepRecentDates({ days: { ...stats.days, [date]: counts } }, time);
}

/** Both records' counts added hour by hour. */
export function addCallStats(base: CallStats, extra: CallStats): CallStats {
  const days: Record<string, number[]> = Object.fromEntries(Object.entries(base.days).map(([date, counts]) => [date, [...counts]]));
  for (const [date, counts] of Object.entries(extra.days)) {
    const sum = days[date] ?? new Array<number>(HOURS_PER_DAY).fill(0);
    counts.forEach((count, hour) => (sum[hour] = (sum[hour] ?? 0) + count));
    days[date] = sum;
  }
  return { days };
}

export function hourlyCalls(stats: CallStats, date: string): number[] {
  return [...(stats.days[date] ?? new Array<number>(HOURS_PER_DAY).fill(0))];
}

const total = (counts: readonly number[]) => counts.reduce((sum, count) => sum + count, 0);

/** The last `days` dates up to `now`'s, oldest first. */
export function dailyCalls(stats: CallStats, days: number, now: number | Date): DailyCount[] {
  return Array.from({ length: days }, (_, index) => {
    const date = dateBefore(now, days - 1 - index);
    return { date, count: total(stats.days[date] ?? []) };
  });
}

export function todayCalls(stats: CallStats, now: number | Date): number {
  return total(stats.days[dateKey(now)] ?? []);
}
