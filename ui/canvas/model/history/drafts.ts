/**
 * Drafts in the history's eyes: an open editor writes what is typed into its node unrecorded, so
 * every state the history keeps shows the edited fields as they were committed, never a draft.
 */

import type { CanvasDocument, CanvasNode, NodeData } from "../types";

/** Per node, the fields open editors draft into and the values they were last committed with. */
export type DraftedFields = ReadonlyMap<string, Readonly<Partial<NodeData>>>;

export const NO_DRAFTS: DraftedFields = new Map();

/** The document with every drafted field put back to its committed value. */
export function withoutDrafts(document: CanvasDocument, drafted: DraftedFields): CanvasDocument {
  if (drafted.size === 0) return document;
  let nodes: CanvasNode[] = document.nodes;
  for (const [id, committed] of drafted) {
    const index = nodes.findIndex((node) => node.id === id);
    if (index < 0) continue;
    if (nodes === document.nodes) nodes = [...nodes];
    const node = nodes[index]!;
    nodes[index] = { ...node, data: { ...node.data, ...committed } };
  }
  return nodes === document.nodes ? document : { nodes, edges: document.edges };
}

/** The fields added to a node's drafted ones; a field drafted already keeps its first committed value. */
export function withDrafted(drafted: DraftedFields, nodeId: string, committed: Partial<NodeData>): DraftedFields {
  const next = new Map(drafted);
  next.set(nodeId, { ...committed, ...drafted.get(nodeId) });
  return next;
}

/** The fields taken off a node's drafted ones. */
export function withoutDrafted(drafted: DraftedFields, nodeId: string, keys: readonly string[]): DraftedFields {
  const fields = drafted.get(nodeId);
  if (!fields) return drafted;
  const kept = Object.fromEntries(Object.entries(fields).filter(([key]) => !keys.includes(key)));
  const next = new Map(drafted);
  if (Object.keys(kept).length === 0) next.delete(nodeId);
  else next.set(nodeId, kept);
  return next;
}
