/** Which selected nodes a layout command places. */

import type { CanvasNode } from "../../model/types";

/**
 * The selected nodes, less those inside a selected group: a member keeps its place in its group and
 * moves with it, as the group and its members are one thing on the canvas. Placed on their own, the
 * members would be lined up as if free and then held inside their group, one over the other.
 */
export function layoutOperands(nodes: readonly CanvasNode[]): CanvasNode[] {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const insideSelected = (node: CanvasNode): boolean => {
    const seen = new Set([node.id]);
    for (let parentId = node.parentId; parentId !== undefined && !seen.has(parentId); ) {
      const parent = byId.get(parentId);
      if (!parent) return false;
      if (parent.selected === true) return true;
      seen.add(parentId);
      parentId = parent.parentId;
    }
    return false;
  };
  return nodes.filter((node) => node.selected === true && !insideSelected(node));
}
