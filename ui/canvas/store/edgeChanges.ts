/** Applies the edge change reports of the canvas view to the edge list. */

import type { CanvasEdge } from "../model/types";

export type EdgeChange =
  | { type: "select"; id: string; selected: boolean }
  | { type: "remove"; id: string }
  | { type: "add"; item: CanvasEdge; index?: number }
  | { type: "replace"; id: string; item: CanvasEdge };

export interface EdgeChangeResult {
  edges: CanvasEdge[];
  removed: CanvasEdge[];
}

export function applyEdgeChangesTo(edges: readonly CanvasEdge[], changes: readonly EdgeChange[]): EdgeChangeResult {
  const edited = new Map<string, CanvasEdge>();
  const removedIds = new Set<string>();
  const added: { item: CanvasEdge; index?: number }[] = [];
  const byId = new Map(edges.map((edge) => [edge.id, edge]));
  for (const change of changes) {
    if (change.type === "add") added.push(change);
    else if (change.type === "remove") removedIds.add(change.id);
    else if (change.type === "replace") edited.set(change.id, change.item);
    else {
      const edge = edited.get(change.id) ?? byId.get(change.id);
      if (edge) edited.set(edge.id, { ...edge, selected: change.selected });
    }
  }
  const result = edges.filter((edge) => !removedIds.has(edge.id)).map((edge) => edited.get(edge.id) ?? edge);
  for (const { item, index } of added) {
    if (index === undefined) result.push(item);
    else result.splice(index, 0, item);
  }
  return { edges: result, removed: edges.filter((edge) => removedIds.has(edge.id)) };
}
