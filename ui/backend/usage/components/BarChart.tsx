// The wallet menu's bar chart, drawn from its figures; no animation.

import { CHART_HEIGHT_PX, CHART_TOP_SPACE_PX, CHART_WIDTH_PX, chartBars, type ChartPoint } from "../model/chart";

export function BarChart({ points }: { points: readonly ChartPoint[] }) {
  const bars = chartBars(points);
  return (
    <div className="bar-chart" style={{ width: CHART_WIDTH_PX }}>
      <div className="bar-chart__bars" style={{ height: CHART_HEIGHT_PX, paddingTop: CHART_TOP_SPACE_PX }}>
        {bars.map((bar, index) => (
          <div key={index} className="bar-chart__slot" title={bar.tip}>
            {bar.valueText !== null && <span className="bar-chart__value">{bar.valueText}</span>}
            <div className="bar-chart__bar" style={{ height: bar.heightPx }} />
          </div>
        ))}
      </div>
      <div className="bar-chart__labels">
        {bars.map((bar, index) => (
          <span key={index} className="bar-chart__label">
            {bar.label ?? ""}
          </span>
        ))}
      </div>
    </div>
  );
}
