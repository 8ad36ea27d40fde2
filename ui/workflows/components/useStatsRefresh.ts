// While the home view is shown, outdated statistics are read from the canvas files one workflow
// after the other; leaving the view stops between two workflows.

import { useEffect, useRef } from "react";
import { hasOutdatedStats } from "../model/statsRefresh";
import { listWorkflows, setWorkflowStats } from "../wiring";
import { readWorkflowSummary } from "../wiring";

export function useStatsRefresh(onUpdated: () => void): void {
  const updated = useRef(onUpdated);
  updated.current = onUpdated;
  useEffect(() => {
    let stopped = false;
    void (async () => {
      for (const entry of listWorkflows().filter(hasOutdatedStats)) {
        if (stopped) return;
        const summary = await readWorkflowSummary(entry.id).catch(() => null);
        if (stopped || !summary) continue;
        setWorkflowStats(entry.id, summary.stats, summary.cover);
        updated.current();
      }
    })();
    return () => {
      stopped = true;
    };
  }, []);
}
