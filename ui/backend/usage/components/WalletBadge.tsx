// The canvas view's wallet badge: the balance or today's calls, and the wallet menu on a click.

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { ChartMetric } from "../model/choices";
import { onCallStatsChange, todayCalls } from "../wiring/callStats";
import { onChartMetricChosen, storedChartMetric } from "../wiring/choices";
import { prefersReducedMotion } from "@/widgets";
import { useBalanceDisplay } from "../wiring/useBalanceDisplay";
import { WalletMenu } from "./WalletMenu";
import "./usage.css";

function useMetric(workflowId: string | null): [ChartMetric, number] {
  const [metric, setMetric] = useState<ChartMetric>(() => storedChartMetric(workflowId));
  /** Bumped on a chosen change so the content slides in again. */
  const [changes, setChanges] = useState(0);
  useEffect(() => setMetric(storedChartMetric(workflowId)), [workflowId]);
  useEffect(
    () =>
      onChartMetricChosen((chosen) => {
        setMetric(chosen);
        setChanges((count) => count + 1);
      }),
    [],
  );
  return [metric, changes];
}

export function WalletBadge({ workflowId }: { workflowId: string | null }) {
  const [metric, changes] = useMetric(workflowId);
  const balance = useBalanceDisplay();
  const calls = useSyncExternalStore(onCallStatsChange, todayCalls);
  const [anchor, setAnchor] = useState<DOMRect | null>(null);
  const badgeRef = useRef<HTMLButtonElement>(null);

  const balanceText = balance === null ? "…" : String(balance);
  const [content, label] = metric === "energy" ? [`⚡${balanceText}`, `电量 ${balanceText}`] : [`📊${calls}`, `调用量 ${calls}`];
  const slide = changes > 0 && !prefersReducedMotion();

  return (
    <>
      <button
        ref={badgeRef}
        type="button"
        className="wallet-badge"
        aria-label={label}
        onClick={() => setAnchor((open) => (open ? null : (badgeRef.current?.getBoundingClientRect() ?? null)))}
      >
        <span key={changes} className={slide ? "wallet-badge__content wallet-badge__content--slide" : "wallet-badge__content"}>
          {content}
        </span>
      </button>
      {anchor && <WalletMenu workflowId={workflowId} metric={metric} anchor={anchor} badgeRef={badgeRef} onClose={() => setAnchor(null)} />}
    </>
  );
}
