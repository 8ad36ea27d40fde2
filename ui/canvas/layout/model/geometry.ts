/**
 * Positions and sizes as the layout commands see them. A member's stored position is relative to its
 * group, so the commands work on absolute positions and store each result relative to its parent.
 */

import { nodeSize, type Size } from "../../model/sizes";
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

/**
 * Where the canvas component draws a member held to its group (`extent` "parent"): inside the
 * group's box, where it fits; one larger than its group lines up with the group's right or bottom
 * edge.
 */
export function heldInGroup(position: XY, size: Size, group: Size): XY {
  return {
    x: Math.min(Math.max(position.x, 0), group.width - size.width),
    y: Math.min(Math.max(position.y, 0), group.height - size.height),
  };
}

/**
 * The positions to store for members held to their group that are stored outside it, so that the
 * file says where they are drawn. Only members that `touched` names, or whose group it names.
 */
export function heldPositions(nodes: readonly CanvasNode[], touched: ReadonlySet<string>): Map<string, XY> {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const result = new Map<string, XY>();
  for (const node of nodes) {
    if (node.extent !== "parent" || node.parentId === undefined) continue;
    if (!touched.has(node.id) && !touched.has(node.parentId)) continue;
    const group = byId.get(node.parentId);
    if (!group || group === node) continue;
    const held = heldInGroup(node.position, nodeSize(node), nodeSize(group));
    if (held.x !== node.position.x || held.y !== node.position.y) result.set(node.id, held);
  }
  return result;
}
