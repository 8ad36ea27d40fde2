/**
 * Hidden nodes under a selection box. The canvas component's box passes over nodes it does not
 * draw, yet a hidden node can only be shown again once it is selected: the view's box takes it
 * where it lies, as the component's box takes a drawn node.
 */

import { layoutBoxes, type LayoutBox } from "../../layout/model/geometry";
import type { CanvasNode } from "../../model/types";

/** A rectangle in the pane's pixels, as the component keeps its selection box. */
export interface PaneRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The component's transform: translation x, y and zoom. */
export type PaneTransform = readonly [number, number, number];

/** The hidden nodes where they lie on the canvas, at the size they would be drawn. */
export function hiddenNodeBoxes(nodes: readonly CanvasNode[]): LayoutBox[] {
  const hidden = nodes.filter((node) => node.data.hidden === true);
  return hidden.length === 0 ? [] : layoutBoxes(nodes, hidden);
}

/** The boxes the selection box covers wholly or, when `partial`, touches at all. */
export function boxedIds(boxes: readonly LayoutBox[], rect: PaneRect, [tx, ty, zoom]: PaneTransform, partial: boolean): Set<string> {
  const left = (rect.x - tx) / zoom;
  const top = (rect.y - ty) / zoom;
  const right = left + rect.width / zoom;
  const bottom = top + rect.height / zoom;
  const taken = new Set<string>();
  for (const box of boxes) {
    const width = Math.max(0, Math.min(right, box.x + box.width) - Math.max(left, box.x));
    const height = Math.max(0, Math.min(bottom, box.y + box.height) - Math.max(top, box.y));
    const covered = width * height;
    if (partial ? covered > 0 : covered >= box.width * box.height) taken.add(box.id);
  }
  return taken;
}
