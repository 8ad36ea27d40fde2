/**
 * What the multi-selection toolbar frames: the selected nodes and everything inside selected groups,
 * with their drawn sizes at absolute positions, and where that frame lands on the screen.
 */

import { childrenByParent } from "../../model/groups";
import { nodeSize } from "../../model/sizes";
import type { CanvasNode, XY } from "../../model/types";
import { absolutePositionsOf, type LayoutBox } from "./geometry";

export interface SelectionItem extends LayoutBox {
  type: string;
  parentId?: string;
}

export function selectionItems(nodes: readonly CanvasNode[]): SelectionItem[] {
  const absolute = absolutePositionsOf(nodes);
  const children = childrenByParent(nodes);
  const picked = new Set<string>();
  const items: SelectionItem[] = [];
  const add = (node: CanvasNode) => {
    if (picked.has(node.id)) return;
    picked.add(node.id);
    items.push({ id: node.id, type: node.type, parentId: node.parentId, ...absolute(node.id)!, ...nodeSize(node) });
    if (node.type === "group") for (const child of children.get(node.id) ?? []) add(child);
  };
  for (const node of nodes) if (node.selected === true) add(node);
  return items;
}

/**
 * The items where a running drag has them: a dragged item at its position in the drag, which is
 * relative to its parent like a stored one. Only the dragged items are looked at, not the canvas.
 */
export function itemsInDrag(
  items: SelectionItem[],
  positions: ReadonlyMap<string, XY>,
  absolute: (id: string) => XY | undefined,
): SelectionItem[] {
  if (positions.size === 0) return items;
  return items.map((item) => {
    const position = positions.get(item.id);
    if (!position) return item;
    const parent = item.parentId !== undefined ? absolute(item.parentId) : undefined;
    return { ...item, x: position.x + (parent?.x ?? 0), y: position.y + (parent?.y ?? 0) };
  });
}

/** A single group with its own members is one thing to the user: it gets no multi-selection toolbar. */
export function warrantsToolbar(items: readonly SelectionItem[]): boolean {
  if (items.length < 2) return false;
  const groups = items.filter((item) => item.type === "group");
  if (groups.length !== 1) return true;
  const group = groups[0]!;
  return !items.every((item) => item === group || item.parentId === group.id);
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function boundsOf(boxes: readonly Rect[]): Rect {
  const left = Math.min(...boxes.map((box) => box.x));
  const top = Math.min(...boxes.map((box) => box.y));
  const right = Math.max(...boxes.map((box) => box.x + box.width));
  const bottom = Math.max(...boxes.map((box) => box.y + box.height));
  return { x: left, y: top, width: right - left, height: bottom - top };
}

export interface Viewport {
  x: number;
  y: number;
  zoom: number;
}

/** A canvas rectangle as drawn, given the viewport and where the canvas element stands in the coordinates wanted. */
export function toScreen(rect: Rect, viewport: Viewport, offset: { left: number; top: number }): Rect {
  return {
    x: rect.x * viewport.zoom + viewport.x + offset.left,
    y: rect.y * viewport.zoom + viewport.y + offset.top,
    width: rect.width * viewport.zoom,
    height: rect.height * viewport.zoom,
  };
}
