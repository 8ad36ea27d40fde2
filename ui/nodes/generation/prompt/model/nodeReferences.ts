// A node's references as its panel shows them and its generation sends them.

import type { CanvasDocument } from "@/canvas";
import { overLimitIds, type ReferenceLimits } from "./limits";
import { collectUpstream, mediaOfNode, orderReferences, referenceItems, type Reference, type ReferencePanel } from "./references";

export function nodeReferences(document: CanvasDocument, nodeId: string, panel: ReferencePanel, limits: ReferenceLimits = {}): Reference[] {
  const node = document.nodes.find((candidate) => candidate.id === nodeId);
  if (!node) return [];
  const collected = collectUpstream(document.nodes, document.edges, nodeId, node.data.penetrate === true, panel);
  const ordered = orderReferences(collected, node.data.mediaOrder);
  const items = referenceItems(panel, ordered);
  const over = overLimitIds(panel, items, limits);
  return items.map((item, position) => ({
    ...item,
    node: ordered[position]!.node,
    media: mediaOfNode(ordered[position]!.node),
    edgeId: ordered[position]!.edgeId,
    overLimit: over.has(item.id),
  }));
}

/** The ids in their shown order with one moved to `target` (a position in the list without it). */
export function movedOrder(ids: readonly string[], moved: string, target: number): string[] {
  const rest = ids.filter((id) => id !== moved);
  const at = Math.max(0, Math.min(rest.length, target));
  return [...rest.slice(0, at), moved, ...rest.slice(at)];
}
