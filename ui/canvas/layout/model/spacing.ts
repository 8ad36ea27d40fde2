/** Even spacing along one axis, and switching a row of nodes to a column and back. */

import type { XY } from "../../model/types";
import type { LayoutBox } from "./geometry";

export const EQUAL_SPREADS_WARNING = "这批节点在横竖两个方向的跨度相同,无法判断该沿哪个方向等距分布";

/** The smallest distance between neighbours when a row becomes a column or back. */
const MIN_ARRANGEMENT_STEP = 80;

/** How far the top-left corners reach on each axis; sizes do not count. */
function spreads(boxes: readonly LayoutBox[]): XY {
  const span = (values: number[]) => Math.max(...values) - Math.min(...values);
  return { x: span(boxes.map((box) => box.x)), y: span(boxes.map((box) => box.y)) };
}

export type DistributeResult = { targets: Map<string, XY> } | { refused: string };

/**
 * Keeps the first and the last node on the wider axis and spaces the others so that the gaps
 * between neighbours are equal; the gap may come out negative, overlapping them evenly.
 */
export function distributeTargets(boxes: readonly LayoutBox[]): DistributeResult {
  const spread = spreads(boxes);
  if (spread.x === spread.y) return { refused: EQUAL_SPREADS_WARNING };
  const axis = spread.x > spread.y ? "x" : "y";
  const extent = axis === "x" ? "width" : "height";
  // Array sort is stable: equal coordinates keep the given order.
  const ordered = [...boxes].sort((a, b) => a[axis] - b[axis]);
  const first = ordered[0]!;
  const last = ordered[ordered.length - 1]!;
  const inner = ordered.slice(0, -1).reduce((sum, box) => sum + box[extent], 0);
  const gap = (last[axis] - first[axis] - inner) / (ordered.length - 1);

  const targets = new Map<string, XY>();
  let along = first[axis];
  ordered.forEach((box, i) => {
    if (i > 0 && i < ordered.length - 1) targets.set(box.id, { ...pick(box), [axis]: along });
    along += box[extent] + gap;
  });
  return { targets };
}

/**
 * Turns nodes standing as a column into a row, anything else into a column. `boxes` come in the
 * order the nodes were selected: the first stays, the others follow it one step apart, the step
 * being the distance between the first two, at least 80. Equal spreads give no targets.
 */
export function toggleArrangementTargets(boxes: readonly LayoutBox[]): Map<string, XY> {
  const targets = new Map<string, XY>();
  const spread = spreads(boxes);
  if (spread.x === spread.y) return targets;
  const toRow = spread.y > spread.x;
  const [first, second] = boxes as [LayoutBox, LayoutBox];
  const step = Math.max(MIN_ARRANGEMENT_STEP, Math.hypot(second.x - first.x, second.y - first.y));
  boxes.forEach((box, k) => {
    if (k === 0) return;
    targets.set(box.id, toRow ? { x: first.x + k * step, y: first.y } : { x: first.x, y: first.y + k * step });
  });
  return targets;
}

function pick(box: LayoutBox): XY {
  return { x: box.x, y: box.y };
}
