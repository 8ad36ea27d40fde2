/** Arranging the selected nodes as a grid, a row or a column from their top-left corner. */

import type { XY } from "../../model/types";
import type { LayoutBox } from "./geometry";

export type Arrangement = "grid" | "horizontal" | "vertical";

/** Space between neighbouring nodes and grid cells. */
const ARRANGE_GAP = 40;

const byXThenY = (a: LayoutBox, b: LayoutBox) => a.x - b.x || a.y - b.y;
const byYThenX = (a: LayoutBox, b: LayoutBox) => a.y - b.y || a.x - b.x;

export function arrangeTargets(boxes: readonly LayoutBox[], arrangement: Arrangement): Map<string, XY> {
  const origin = { x: Math.min(...boxes.map((box) => box.x)), y: Math.min(...boxes.map((box) => box.y)) };
  const ordered = [...boxes].sort(arrangement === "horizontal" ? byXThenY : byYThenX);
  const targets = new Map<string, XY>();

  if (arrangement === "grid") {
    const columns = Math.ceil(Math.sqrt(ordered.length));
    const cellWidth = Math.max(...ordered.map((box) => box.width)) + ARRANGE_GAP;
    const cellHeight = Math.max(...ordered.map((box) => box.height)) + ARRANGE_GAP;
    ordered.forEach((box, i) => {
      targets.set(box.id, {
        x: origin.x + (i % columns) * cellWidth,
        y: origin.y + Math.floor(i / columns) * cellHeight,
      });
    });
    return targets;
  }

  const axis = arrangement === "horizontal" ? "x" : "y";
  const extent = arrangement === "horizontal" ? "width" : "height";
  let along = origin[axis];
  for (const box of ordered) {
    targets.set(box.id, { ...origin, [axis]: along });
    along += box[extent] + ARRANGE_GAP;
  }
  return targets;
}
