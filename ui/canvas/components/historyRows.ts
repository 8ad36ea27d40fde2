/** The rows of the history panel, from the farthest future down to the oldest past. */

import type { CanvasDocument } from "../model/types";
import { describeChange } from "../model/history/changeLabel";
import type { HistoryLine } from "../model/history/timeline";

export type HistoryRowKind = "future" | "present" | "past";

export interface HistoryRow {
  kind: HistoryRowKind;
  /** How many undo (past) or redo (future) steps reach this state; 0 for the present. */
  steps: number;
  label: string;
  title: string;
  nodeCount: number;
  edgeCount: number;
}

export const ROW_ARROWS: Readonly<Record<HistoryRowKind, string>> = { future: "↷", present: "★", past: "↶" };

export function buildHistoryRows(line: HistoryLine, present: CanvasDocument): HistoryRow[] {
  const { pastStates: past, futureStates: future } = line;
  const rows: HistoryRow[] = [];
  future.forEach((state, i) => {
    const steps = future.length - i;
    const older = future[i + 1] ?? present;
    const label = describeChange(older, state);
    rows.push(row("future", steps, label, `重做 ${steps} 步:${label}`, state));
  });
  rows.push(row("present", 0, "现在", "现在", present));
  for (let steps = 1; steps <= past.length; steps++) {
    const state = past[past.length - steps]!;
    const newer = past[past.length - steps + 1] ?? present;
    const label = describeChange(state, newer);
    rows.push(row("past", steps, label, `撤销 ${steps} 步:${label}`, state));
  }
  return rows;
}

function row(kind: HistoryRowKind, steps: number, label: string, title: string, state: CanvasDocument): HistoryRow {
  return { kind, steps, label, title, nodeCount: state.nodes.length, edgeCount: state.edges.length };
}

export function countsText(row: HistoryRow): string {
  return `${row.nodeCount}n · ${row.edgeCount}e`;
}
