// How the home view writes times: relative while recent, else the local date; none for an entry that holds no time.

import { NO_TIME } from "../wiring/records";

const MINUTE_MS = 60_000;
const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;
const MONTH_MS = 30 * DAY_MS;

const twoDigits = (n: number) => String(n).padStart(2, "0");

const NO_TIME_TEXT = "—";

/** Year-month-day in local time, month and day with two digits. */
export function formatDate(time: number): string {
  if (time === NO_TIME) return NO_TIME_TEXT;
  const date = new Date(time);
  return `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`;
}

export function formatRelativeTime(time: number, now = Date.now()): string {
  if (time === NO_TIME) return NO_TIME_TEXT;
  const elapsed = now - time;
  if (elapsed < MINUTE_MS) return "刚刚";
  if (elapsed < HOUR_MS) return `${Math.floor(elapsed / MINUTE_MS)} 分钟前`;
  if (elapsed < DAY_MS) return `${Math.floor(elapsed / HOUR_MS)} 小时前`;
  if (elapsed < MONTH_MS) return `${Math.floor(elapsed / DAY_MS)} 天前`;
  return formatDate(time);
}
