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
  const valueChars = valueCharsOver(points.length);
  return points.map((point, index) => ({
    heightPx: Math.max(MIN_BAR_PX, highest > 0 ? (Math.max(0, point.value) / highest) * CHART_HEIGHT_PX : 0),
    label: !crowded || index % LABEL_STEP_WHEN_CROWDED === 0 ? point.label : null,
    valueText: !crowded && point.value !== 0 ? shortValue(point.value, valueChars) : null,
    tip: `${point.tip}  ${point.value}`,
  }));
}

/** The space between two bars, as the chart's style sets it. */
const BAR_GAP_PX = 2;
/** The width of a digit of the values above the bars (10 px); a Han character takes two, a point or minus half of one. */
const VALUE_CHAR_PX = 6;

/** How many characters a value above one of `bars` bars may take: what its bar's width holds. */
function valueCharsOver(bars: number): number {
  return Math.floor((CHART_WIDTH_PX - BAR_GAP_PX * (bars - 1)) / bars / VALUE_CHAR_PX);
}

const HAN = /\p{Script=Han}/u;

/** A value's width in digits. */
function charsOf(text: string): number {
  let chars = 0;
  for (const char of text) chars += HAN.test(char) ? 2 : char === "." || char === "-" ? 0.5 : 1;
  return chars;
}

const LARGE_UNITS: readonly [number, string][] = [
  [1e12, "万亿"],
  [1e8, "亿"],
  [1e4, "万"],
];
/** From here on, and below the smallest, a value is written with its power of ten. */
const EXPONENT_FROM = 1e16;
const EXPONENT_BELOW = 1e-3;

/** The value with `digits` significant digits and its power of ten: "1.2e11". */
function withPowerOfTen(value: number, digits: number): string {
  // Written from the text: rounded as a number, a value near the largest would be infinite.
  const [mantissa, exponent] = value.toExponential(digits - 1).split("e");
  return `${Number(mantissa)}e${Number(exponent)}`;
}

/** The value with `digits` significant digits, in the large units, or with its power of ten where it is far from 1. */
function roundedValue(value: number, digits: number): string {
  const rounded = Number(value.toPrecision(digits));
  const size = Math.abs(rounded);
  if (size >= EXPONENT_FROM || size < EXPONENT_BELOW) return withPowerOfTen(value, digits);
  const unit = LARGE_UNITS.find(([amount]) => size >= amount);
  return unit ? `${Number((rounded / unit[0]).toPrecision(digits))}${unit[1]}` : String(rounded);
}

/**
 * The value as it stands above its bar: whole where it fits, else rounded to as many significant
 * digits as fit (three at most), else with its power of ten; where nothing fits, the shortest of
 * these, which its bar's width cuts. Its bar's tip tells it whole.
 */
export function shortValue(value: number, maxChars: number): string {
  const whole = String(value);
  const candidates = [
    ...(whole.includes("e") ? [] : [whole]),
    ...[3, 2, 1].map((digits) => roundedValue(value, digits)),
    ...[2, 1].map((digits) => withPowerOfTen(value, digits)),
  ];
  return candidates.find((text) => charsOf(text) <= maxChars) ?? candidates.reduce((shortest, text) => (charsOf(text) < charsOf(shortest) ? text : shortest));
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
