// The wallet menu under the badge: the chart's days and metric, and the chart itself.

import { useEffect, useRef, useState, type RefObject } from "react";
import { useDismissOnOutsidePress, useDropdown } from "@/widgets";
import { chartTitle, METRIC_NAMES, nextChartDays, type ChartDays, type ChartMetric } from "../model/choices";
import { openLoginWindow } from "../../account/wiring/session";
import { chooseChartMetric, storeChartDays, storedChartDays } from "../wiring/choices";
import { useChartData } from "../wiring/useChartData";
import { BarChart } from "./BarChart";

const MENU_GAP_PX = 6;
const MENU_RIGHT_OVERHANG_PX = 34;
const METRICS: readonly ChartMetric[] = ["energy", "calls"];

interface WalletMenuProps {
  workflowId: string | null;
  metric: ChartMetric;
  anchor: DOMRect;
  /** Presses on the badge are the badge's own (it toggles the menu). */
  badgeRef: RefObject<HTMLElement | null>;
  onClose: () => void;
}

function MetricSwitch({ workflowId, metric }: { workflowId: string | null; metric: ChartMetric }) {
  const list = useDropdown();
  const choose = (choice: ChartMetric) => {
    list.setOpen(false);
    if (choice !== metric) chooseChartMetric(workflowId, choice);
  };
  return (
    <div className="wallet-menu__metric">
      <button type="button" ref={list.triggerRef} onClick={list.toggle}>
        {METRIC_NAMES[metric]} ▾
      </button>
      {list.open && (
        <div ref={list.menuRef} className="wallet-menu__metrics" role="listbox">
          {METRICS.map((choice) => (
            <button key={choice} type="button" role="option" aria-selected={choice === metric} onClick={() => choose(choice)}>
              {METRIC_NAMES[choice]}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function WalletMenu({ workflowId, metric, anchor, badgeRef, onClose }: WalletMenuProps) {
  const [days, setDays] = useState<ChartDays>(() => storedChartDays(workflowId));
  useEffect(() => setDays(storedChartDays(workflowId)), [workflowId]);
  const data = useChartData(days, metric);
  const menuRef = useRef<HTMLDivElement>(null);
  useDismissOnOutsidePress([menuRef, badgeRef], onClose, true);

  const nextDays = () => {
    const next = nextChartDays(days);
    setDays(next);
    storeChartDays(workflowId, next);
  };

  return (
    <div
      ref={menuRef}
      className="wallet-menu"
      aria-label="电量统计菜单"
      style={{ top: anchor.bottom + MENU_GAP_PX, right: window.innerWidth - (anchor.right + MENU_RIGHT_OVERHANG_PX) }}
    >
      <div className="wallet-menu__head">
        <button type="button" className="wallet-menu__title" onClick={nextDays}>
          {chartTitle(days, metric)}
        </button>
        <MetricSwitch workflowId={workflowId} metric={metric} />
      </div>
      <div className="wallet-menu__body">
        {data.kind === "points" && <BarChart points={data.points} />}
        {data.kind === "waiting" && "…"}
        {data.kind === "login" && (
          <button
            type="button"
            className="wallet-menu__login"
            onClick={() => {
              onClose();
              openLoginWindow();
            }}
          >
            登录
          </button>
        )}
      </div>
    </div>
  );
}
