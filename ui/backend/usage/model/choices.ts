// The wallet chart's choices: the number of days and the metric, per workflow.

export type ChartDays = 1 | 7 | 30;
export type ChartMetric = "energy" | "calls";

export const DEFAULT_CHART_DAYS: ChartDays = 7;
export const DEFAULT_CHART_METRIC: ChartMetric = "energy";
export const METRIC_NAMES: Record<ChartMetric, string> = { energy: "电量", calls: "调用量" };
/** Sent on the window with the chosen metric; every wallet badge of the page follows it. */
export const METRIC_EVENT = "parvel2:power-chart-metric";

const DAY_CYCLE: readonly ChartDays[] = [1, 7, 30];

export function nextChartDays(days: ChartDays): ChartDays {
  return DAY_CYCLE[(DAY_CYCLE.indexOf(days) + 1) % DAY_CYCLE.length]!;
}

export function chartTitle(days: ChartDays, metric: ChartMetric): string {
  return `近 ${days} 日${metric === "calls" ? "调用量" : "消耗"}`;
}
