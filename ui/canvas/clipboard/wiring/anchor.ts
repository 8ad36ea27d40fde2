// Where pasted content goes: the last pointer position in canvas coordinates, on the grid when
// snapping is on.

import { snapToGrid } from "../../model/placement";
import type { XY } from "../../model/types";
import type { CanvasViewApi, ScreenPoint } from "../../view/viewApi";

/** Before any mouse move, the middle of the canvas stands in for the pointer. */
function pointerOrCentre(view: CanvasViewApi): ScreenPoint {
  const pointer = view.lastPointer();
  if (pointer) return pointer;
  const box = view.canvasElement()?.getBoundingClientRect();
  return box ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : { x: 0, y: 0 };
}

export function pasteAnchor(view: CanvasViewApi, snap: boolean): XY {
  const point = view.screenToCanvas(pointerOrCentre(view));
  return snap ? { x: snapToGrid(point.x), y: snapToGrid(point.y) } : point;
}
