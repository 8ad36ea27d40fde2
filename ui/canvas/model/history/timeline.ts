/**
 * The history as one line of states: past snapshots (oldest first), the present document and
 * future snapshots (farthest first, nearest last). Undo and redo move the present along it.
 */

import type { CanvasDocument } from "../types";
import { takeSnapshot, type HistorySnapshot } from "./snapshot";

export const HISTORY_LIMIT = 100;

export interface HistoryLine {
  pastStates: HistorySnapshot[];
  futureStates: HistorySnapshot[];
}

/** Appends a past state, dropping the oldest once the limit is reached; the future is cut off. */
export function recordPast(line: HistoryLine, snapshot: HistorySnapshot): HistoryLine {
  const kept = line.pastStates.length >= HISTORY_LIMIT ? line.pastStates.slice(1) : line.pastStates;
  return { pastStates: [...kept, snapshot], futureStates: [] };
}

export interface Move {
  line: HistoryLine;
  document: CanvasDocument;
}

/** Makes the n-th most recent past state the document; null when there is no past. */
export function stepBack(line: HistoryLine, present: CanvasDocument, steps: number): Move | null {
  const moved = shift(line.pastStates, line.futureStates, present, steps);
  return moved && { line: { pastStates: moved.from, futureStates: moved.to }, document: moved.document };
}

/** Mirror of stepBack through the future states. */
export function stepForward(line: HistoryLine, present: CanvasDocument, steps: number): Move | null {
  const moved = shift(line.futureStates, line.pastStates, present, steps);
  return moved && { line: { pastStates: moved.to, futureStates: moved.from }, document: moved.document };
}

/**
 * Moves `steps` states from the near end of `from` to the near end of `to`. Both lists keep their
 * nearest state last, so the states passed over arrive in reverse order behind the old present.
 */
function shift(
  from: HistorySnapshot[],
  to: HistorySnapshot[],
  present: CanvasDocument,
  steps: number,
): { from: HistorySnapshot[]; to: HistorySnapshot[]; document: CanvasDocument } | null {
  const count = Math.min(Math.max(1, Math.floor(steps)), from.length);
  if (from.length === 0 || !(count > 0)) return null;
  const targetIndex = from.length - count;
  const passed = from.slice(targetIndex + 1).reverse();
  return {
    from: from.slice(0, targetIndex),
    to: [...to, takeSnapshot(present), ...passed],
    document: from[targetIndex]!,
  };
}
