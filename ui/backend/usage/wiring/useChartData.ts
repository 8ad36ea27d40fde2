// The wallet menu's figures for the chosen days and metric: the local call counts, or the wallet's
// consumption for a logged-in user. An answer for an earlier choice is dropped.

import { useEffect, useState, useSyncExternalStore } from "react";
import { callPoints, dailyPoints, hourlyPoints, type ChartPoint } from "../model/chart";
import type { ChartDays, ChartMetric } from "../model/choices";
import { backendRuntime } from "../../wiring/runtime";
import { getTokens, onTokensChange } from "../../wiring/tokens";
import { getCallStats, onCallStatsChange } from "./callStats";
import { fetchDailyConsumption, fetchHourlyConsumption } from "./wallet";

export type ChartData = { kind: "points"; points: ChartPoint[] } | { kind: "login" } | { kind: "waiting" };

async function energyPoints(days: ChartDays): Promise<ChartPoint[]> {
  if (days === 1) return hourlyPoints((await fetchHourlyConsumption()).map(({ hour, net }) => ({ hour, value: net })));
  return dailyPoints((await fetchDailyConsumption(days)).map(({ date, net }) => ({ date, value: net })));
}

/** Until new figures arrive the previous ones stay. */
export function useChartData(days: ChartDays, metric: ChartMetric): ChartData {
  const [data, setData] = useState<ChartData>({ kind: "waiting" });
  const loggedIn = useSyncExternalStore(onTokensChange, () => getTokens().userToken !== null);
  useEffect(() => {
    if (metric === "calls") {
      const show = () => setData({ kind: "points", points: callPoints(getCallStats(), days, backendRuntime().clock.now()) });
      show();
      return onCallStatsChange(show);
    }
    if (!loggedIn) {
      setData({ kind: "login" });
      return;
    }
    let current = true;
    energyPoints(days).then(
      (points) => current && setData({ kind: "points", points }),
      () => current && setData({ kind: "waiting" }),
    );
    return () => {
      current = false;
    };
  }, [days, metric, loggedIn]);
  return data;
}
