// Walks along `parentId` on the canvas. A loaded file may hold a cycle, so every walk stops at a
// node it has already seen.

import type { CanvasNode, XY } from "../../model/types";

export type NodesById = ReadonlyMap<string, CanvasNode>;

export function byId(nodes: readonly CanvasNode[]): Map<string, CanvasNode> {
  return new Map(nodes.map((node) => [node.id, node]));
}

/** The node's enclosing nodes, nearest first. */
export function ancestorsOf(node: CanvasNode, nodes: NodesById): CanvasNode[] {
  const found: CanvasNode[] = [];
  const seen = new Set([node.id]);
  let parentId = node.parentId;
  while (parentId !== undefined && !seen.has(parentId)) {
    const parent = nodes.get(parentId);
    if (!parent) break;
    seen.add(parentId);
    found.push(parent);
    parentId = parent.parentId;
  }
  return found;
}

/** The position with those of all enclosing groups added. */
export function absolutePosition(node: CanvasNode, nodes: NodesById): XY {
  let { x, y } = node.position;
  for (const ancestor of ancestorsOf(node, nodes)) {
    x += ancestor.position.x;
    y += ancestor.position.y;
  }
  return { x, y };
}

/** Every node inside the given ones at any depth, in canvas order, the given ones left out. */
export function descendantsOf(roots: ReadonlySet<string>, nodes: readonly CanvasNode[], index: NodesById): CanvasNode[] {
  return nodes.filter(
    (node) => !roots.has(node.id) && ancestorsOf(node, index).some((ancestor) => roots.has(ancestor.id)),
  );
}
