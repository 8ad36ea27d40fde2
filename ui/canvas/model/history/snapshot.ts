/** History snapshots: the document's own objects, minus the transient generation flag. */

import type { CanvasDocument, CanvasNode } from "../types";

export type HistorySnapshot = CanvasDocument;

/**
 * One stripped copy per node object, so snapshots taken while a generation runs keep sharing
 * the copy instead of making a new one each time.
 */
const strippedCopies = new WeakMap<CanvasNode, CanvasNode>();

export function takeSnapshot(document: CanvasDocument): HistorySnapshot {
  let nodes = document.nodes;
  for (let i = 0; i < nodes.length; i++) {
    const node = nodes[i]!;
    if (!("generating" in node.data)) continue;
    if (nodes === document.nodes) nodes = [...nodes];
    nodes[i] = withoutGenerating(node);
  }
  return { nodes, edges: document.edges };
}

function withoutGenerating(node: CanvasNode): CanvasNode {
  if (node.data.generating === undefined) return node;
  let copy = strippedCopies.get(node);
  if (!copy) {
    copy = { ...node, data: { ...node.data, generating: undefined } };
    strippedCopies.set(node, copy);
  }
  return copy;
}
