/** Keeps each node's reference order free of sources that no longer reach it. */

import type { CanvasEdge, CanvasNode, NodeData } from "./types";

/**
 * After `removed` edges are gone, takes their sources out of every `mediaOrder` they can no longer
 * reach the node from (following `remaining` edges source to target). Answers the same list when
 * nothing changed.
 */
export function pruneMediaOrder(
  nodes: CanvasNode[],
  remaining: readonly CanvasEdge[],
  removed: readonly CanvasEdge[],
): CanvasNode[] {
  if (removed.length === 0) return nodes;
  const removedSources = new Set(removed.map((edge) => edge.source));
  const reach = reachability(remaining);
  let changed = false;
  const result = nodes.map((node) => {
    const order = node.data.mediaOrder;
    if (!Array.isArray(order) || order.length === 0) return node;
    const kept = order.filter((id) => !removedSources.has(id) || reach(id).has(node.id));
    if (kept.length === order.length) return node;
    changed = true;
    const data: NodeData = { ...node.data, mediaOrder: kept };
    if (kept.length === 0) delete data.mediaOrder;
    return { ...node, data };
  });
  return changed ? result : nodes;
}

/** Lazily computes, per start node, the set of nodes reachable from it. */
function reachability(edges: readonly CanvasEdge[]): (from: string) => Set<string> {
  const targets = new Map<string, string[]>();
  for (const edge of edges) {
    const list = targets.get(edge.source);
    if (list) list.push(edge.target);
    else targets.set(edge.source, [edge.target]);
  }
  const cache = new Map<string, Set<string>>();
  return (from) => {
    const known = cache.get(from);
    if (known) return known;
    const seen = new Set<string>();
    const stack = [from];
    while (stack.length > 0) {
      const next = targets.get(stack.pop()!) ?? [];
      for (const id of next) {
        if (!seen.has(id)) {
          seen.add(id);
          stack.push(id);
        }
      }
    }
    cache.set(from, seen);
    return seen;
  };
}
