/**
 * Members held to their group (`extent` "parent") are drawn by the canvas component inside the
 * group's box, wherever they are stored: what moves or resizes a member or its group stores it
 * there, so that the file says where it is drawn.
 */

import { nodeSize, type Size } from "./sizes";
import type { CanvasNode, XY } from "./types";

/**
 * Where the canvas component draws a member held to its group (`extent` "parent"): inside the
 * group's box, where it fits; one larger than its group lines up with the group's right or bottom
 * edge.
 */
function heldInGroup(position: XY, size: Size, group: Size): XY {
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
