// The wallet menu's bar chart as figures: bar heights, which labels and values show, the tips.

import type { CallStats } from "./callStats";
import { dailyCalls, dateKey, hourlyCalls } from "./callStats";

export const CHART_WIDTH_PX = 236;
export const CHART_HEIGHT_PX = 94;
export const CHART_TOP_SPACE_PX = 14;
const MIN_BAR_PX = 2;
/** From this many bars on, only every fourth label shows and no values stand above the bars. */
const CROWDED_BARS = 10;
const LABEL_STEP_WHEN_CROWDED = 4;

export interface ChartPoint {
  label: string;
  /** Names the bar in its tip, before the value. */
  tip: string;
  value: number;
}

export interface ChartBar {
  heightPx: number;
  /** Null when the label is left out. */
  label: string | null;
  /** The figure above the bar, or null. */
  valueText: string | null;
  tip: string;
}

export function chartBars(points: readonly ChartPoint[]): ChartBar[] {
  const highest = Math.max(0, ...points.map((point) => point.value));
  const crowded = points.length >= CROWDED_BARS;
  return points.map((point, index) => ({
    heightPx: Math.max(MIN_BAR_PX, highest > 0 ? (Math.max(0, point.value) / highest) * CHART_HEIGHT_PX : 0),
    label: !crowded || index % LABEL_STEP_WHEN_CROWDED === 0 ? point.label : null,
    valueText: !crowded && point.value !== 0 ? String(point.value) : null,
    tip: `${point.tip}  ${point.value}`,
  }));
}

const hourTip = (hour: number) => `${String(hour).padStart(2, "0")}:00`;
const dayOfMonth = (date: string) => date.slice(8, 10);

export function hourlyPoints(values: readonly { hour: number; value: number }[]): ChartPoint[] {
  return values.map(({ hour, value }) => ({ label: String(hour), tip: hourTip(hour), value }));
}

export function dailyPoints(values: readonly { date: string; value: number }[]): ChartPoint[] {
  return values.map(({ date, value }) => ({ label: dayOfMonth(date), tip: date, value }));
}

/** Today's hours with one day, else one bar per date. */
export function callPoints(stats: CallStats, days: number, now: number | Date): ChartPoint[] {
  if (days === 1) return hourlyPoints(hourlyCalls(stats, dateKey(now)).map((value, hour) => ({ hour, value })));
  return dailyPoints(dailyCalls(stats, days, now).map(({ date, count }) => ({ date, value: count })));
}
