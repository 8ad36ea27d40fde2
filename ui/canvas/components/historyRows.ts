/** The rows of the history panel, from the farthest future down to the oldest past. */

import type { CanvasDocument } from "../model/types";
import { describeChange } from "../model/history/changeLabel";
import type { HistoryLine } from "../model/history/timeline";

export type HistoryRowKind = "future" | "present" | "past";

export interface HistoryRow {
  /** Stays with a history state while entries come and go around it, so its drawn row can stay too. */
  id: string;
  kind: HistoryRowKind;
  /** How many undo (past) or redo (future) steps reach this state; 0 for the present. */
  steps: number;
  label: string;
  title: string;
  nodeCount: number;
  edgeCount: number;
}

export const ROW_ARROWS: Readonly<Record<HistoryRowKind, string>> = { future: "↷", present: "★", past: "↶" };

/**
 * Change labels by the identity of the two states. History states keep their objects while entries
 * are added, dropped or moved between past and future, so each pair is described once; only the
 * pairs with the present (a new object after every change) are described again.
 */
const labels = new WeakMap<CanvasDocument, WeakMap<CanvasDocument, string>>();

function labelOf(older: CanvasDocument, newer: CanvasDocument): string {
  let byNewer = labels.get(older);
  if (!byNewer) labels.set(older, (byNewer = new WeakMap()));
  let label = byNewer.get(newer);
  if (label === undefined) {
    label = describeChange(older, newer);
    byNewer.set(newer, label);
  }
  return label;
}

export function buildHistoryRows(line: HistoryLine, present: CanvasDocument): HistoryRow[] {
  const { pastStates: past, futureStates: future } = line;
  const rows: HistoryRow[] = [];
  future.forEach((state, i) => {
    const steps = future.length - i;
    const older = future[i + 1] ?? present;
    const label = labelOf(older, state);
    rows.push(row("future", steps, label, `重做 ${steps} 步:${label}`, state));
  });
  rows.push(row("present", 0, "现在", "现在", present));
  for (let steps = 1; steps <= past.length; steps++) {
    const state = past[past.length - steps]!;
    const newer = past[past.length - steps + 1] ?? present;
    const label = labelOf(state, newer);
    rows.push(row("past", steps, label, `撤销 ${steps} 步:${label}`, state));
  }
  return rows;
}

const stateIds = new WeakMap<CanvasDocument, string>();
let lastStateId = 0;

function idOf(kind: HistoryRowKind, state: CanvasDocument): string {
  if (kind === "present") return "present";
  let id = stateIds.get(state);
  if (id === undefined) stateIds.set(state, (id = `state-${++lastStateId}`));
  return id;
}

function row(kind: HistoryRowKind, steps: number, label: string, title: string, state: CanvasDocument): HistoryRow {
  return { id: idOf(kind, state), kind, steps, label, title, nodeCount: state.nodes.length, edgeCount: state.edges.length };
}

/** Rows are flat records of plain values. */
export function sameRows(a: readonly HistoryRow[], b: readonly HistoryRow[]): boolean {
  return (
    a.length === b.length &&
    a.every((row, i) => (Object.keys(row) as (keyof HistoryRow)[]).every((field) => row[field] === b[i]![field]))
  );
}

export function countsText(row: Pick<HistoryRow, "nodeCount" | "edgeCount">): string {
  return `${row.nodeCount}n · ${row.edgeCount}e`;
}
