// The wallet chart's choices as the settings keep them for each workflow.

import { getSettings, saveSettings, type CanvasSettings } from "@/persistence";
import { DEFAULT_CHART_DAYS, DEFAULT_CHART_METRIC, METRIC_EVENT, type ChartDays, type ChartMetric } from "../model/choices";

type ChoiceField = "powerChartDaysByWorkflow" | "powerChartMetricByWorkflow";

function storeChoice<F extends ChoiceField>(field: F, workflowId: string | null, value: CanvasSettings[F][string]): void {
  if (workflowId === null) return;
  const settings = getSettings();
  saveSettings({ ...settings, canvas: { ...settings.canvas, [field]: { ...settings.canvas[field], [workflowId]: value } } });
}

export function storedChartDays(workflowId: string | null): ChartDays {
  return (workflowId !== null && getSettings().canvas.powerChartDaysByWorkflow[workflowId]) || DEFAULT_CHART_DAYS;
}

export function storedChartMetric(workflowId: string | null): ChartMetric {
  return (workflowId !== null && getSettings().canvas.powerChartMetricByWorkflow[workflowId]) || DEFAULT_CHART_METRIC;
}

export function storeChartDays(workflowId: string | null, days: ChartDays): void {
  storeChoice("powerChartDaysByWorkflow", workflowId, days);
}

/** Stored for the workflow and announced to every wallet badge of the page. */
export function chooseChartMetric(workflowId: string | null, metric: ChartMetric): void {
  storeChoice("powerChartMetricByWorkflow", workflowId, metric);
  window.dispatchEvent(new CustomEvent<ChartMetric>(METRIC_EVENT, { detail: metric }));
}

export function onChartMetricChosen(listener: (metric: ChartMetric) => void): () => void {
  const handler = (event: Event) => {
    const metric = (event as CustomEvent<unknown>).detail;
    if (metric === "energy" || metric === "calls") listener(metric);
  };
  window.addEventListener(METRIC_EVENT, handler);
  return () => window.removeEventListener(METRIC_EVENT, handler);
}
