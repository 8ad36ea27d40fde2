/**
 * Positions and sizes as the layout commands see them. A member's stored position is relative to its
 * group, so the commands work on absolute positions and store each result relative to its parent.
 */

import { nodeSize } from "../../model/sizes";
import type { CanvasNode, XY } from "../../model/types";

/** A node as the layout commands place it: absolute top-left corner and layout size. */
export interface LayoutBox {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Absolute positions of nodes, following their parents; `moved` gives nodes new absolute positions,
 * which their members follow. A parent chain that loops or names a missing node ends where it breaks.
 */
export function absolutePositionsOf(
  nodes: readonly CanvasNode[],
  moved: ReadonlyMap<string, XY> = new Map(),
): (id: string) => XY | undefined {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const known = new Map<string, XY>();
  const resolve = (id: string, visiting: Set<string>): XY | undefined => {
    const cached = moved.get(id) ?? known.get(id);
    if (cached) return cached;
    const node = byId.get(id);
    if (!node) return undefined;
    visiting.add(id);
    const parent =
      node.parentId !== undefined && !visiting.has(node.parentId) ? resolve(node.parentId, visiting) : undefined;
    const absolute = parent ? { x: parent.x + node.position.x, y: parent.y + node.position.y } : node.position;
    known.set(id, absolute);
    return absolute;
  };
  return (id) => resolve(id, new Set());
}

export function layoutBoxes(nodes: readonly CanvasNode[], operands: readonly CanvasNode[]): LayoutBox[] {
  const absolute = absolutePositionsOf(nodes);
  return operands.map((node) => ({ id: node.id, ...absolute(node.id)!, ...nodeSize(node) }));
}

/**
 * The positions to store for nodes given absolute targets: each relative to its parent where that
 * parent ends up. Only positions that change are answered.
 */
export function storedPositions(nodes: readonly CanvasNode[], targets: ReadonlyMap<string, XY>): Map<string, XY> {
  const after = absolutePositionsOf(nodes, targets);
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const result = new Map<string, XY>();
  for (const [id, target] of targets) {
    const node = byId.get(id);
    if (!node) continue;
    const parent = node.parentId !== undefined && node.parentId !== id ? after(node.parentId) : undefined;
    const position = parent ? { x: target.x - parent.x, y: target.y - parent.y } : target;
    if (position.x !== node.position.x || position.y !== node.position.y) result.set(id, position);
  }
  return result;
}
