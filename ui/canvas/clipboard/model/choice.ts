// Which nodes a copy or a cut takes. An image being generated stays behind: its result would land
// in a node that no longer exists (cut) or is not the copy's.

import type { CanvasNode } from "../../model/types";
import { ancestorsOf, byId, descendantsOf, type NodesById } from "./tree";

export interface SelectionState {
  nodes: readonly CanvasNode[];
  selectionOrder: readonly string[];
}

function isGeneratingImage(node: CanvasNode): boolean {
  return node.type === "image" && node.data.generating === true;
}

function hasType(node: CanvasNode): boolean {
  return typeof node.type === "string" && node.type !== "";
}

function selectedNodes(state: SelectionState, index: NodesById): CanvasNode[] {
  const seen = new Set<string>();
  const chosen: CanvasNode[] = [];
  for (const id of state.selectionOrder) {
    const node = index.get(id);
    if (!node || seen.has(id) || isGeneratingImage(node)) continue;
    seen.add(id);
    chosen.push(node);
  }
  return chosen;
}

/** The selected nodes in selection order; members of a selected group are not added. */
export function copyChoice(state: SelectionState): string[] {
  return selectedNodes(state, byId(state.nodes))
    .filter(hasType)
    .map((node) => node.id);
}

/**
 * The selected nodes and everything inside selected groups, without any node that is, holds or lies
 * in a group holding a generating image.
 */
export function cutChoice(state: SelectionState): string[] {
  const index = byId(state.nodes);
  const selected = selectedNodes(state, index);
  const chosen = [...selected, ...descendantsOf(new Set(selected.map((node) => node.id)), state.nodes, index)];
  const tainted = new Set<string>();
  for (const node of state.nodes.filter(isGeneratingImage)) {
    tainted.add(node.id);
    for (const ancestor of ancestorsOf(node, index)) tainted.add(ancestor.id);
  }
  return chosen
    .filter((node) => hasType(node) && !tainted.has(node.id) && !ancestorsOf(node, index).some((a) => tainted.has(a.id)))
    .map((node) => node.id);
}
