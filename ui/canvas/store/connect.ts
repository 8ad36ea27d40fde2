/** Drawing a new edge between two nodes. */

import { canConnect, connectionKey, makeEdge, promptFromTextSource } from "../model/edges";
import type { UuidSource } from "../model/ids";
import type { CanvasStore } from "./canvasStore";
import { compoundEdit } from "./compoundEdit";

/**
 * Adds an edge from `sourceId` to `targetId` when the rules allow it; a text source fills a media
 * target's blank prompt in the same history entry. Answers whether an edge was added.
 */
export function connectNodes(store: CanvasStore, sourceId: string, targetId: string, uuid?: UuidSource): boolean {
  const { nodes, edges } = store.getState();
  const source = nodes.find((node) => node.id === sourceId);
  const target = nodes.find((node) => node.id === targetId);
  if (!source || !target || !canConnect(source, target)) return false;
  const edge = makeEdge(sourceId, targetId, uuid);
  const key = connectionKey(edge);
  if (edges.some((existing) => connectionKey(existing) === key)) return false;
  const prompt = promptFromTextSource(source, target);
  compoundEdit(store, () => {
    const state = store.getState();
    state.addEdge(edge);
    if (prompt !== null) state.updateNodeData(targetId, { prompt });
  });
  return true;
}
