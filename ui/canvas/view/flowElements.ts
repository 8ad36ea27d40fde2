// The canvas store's nodes and edges as the canvas component takes them. Each is converted once per
// object (a cache keyed by the store's object), so a change to one node hands the component one new
// node, never a thousand.

import type { Edge, Node } from "@xyflow/react";
import type { CanvasEdge, CanvasNode } from "../model/types";
import { defaultDataSize, knownSize } from "../model/sizes";
import { frameHandles, sizedAsCounted } from "./nodes/frameGeometry";

const flowNodes = new WeakMap<CanvasNode, Node>();

/** Marks the nodes whose wrapper needs no measuring (see canvasView.css). */
export const SIZE_KNOWN_CLASS = "canvas-size-known";

/**
 * Every node comes with its drawn size and handles, so the component draws only the nodes in view
 * from the start. Locked nodes neither move nor go nor connect; hidden ones are not drawn.
 */
export function toFlowNode(node: CanvasNode): Node {
  let converted = flowNodes.get(node);
  if (converted) return converted;
  converted = { ...(node as unknown as Node) };
  // A kind that keeps its size in its data is drawn at that size: a size on the node, which the
  // component would give the node's wrapper, is none of its own.
  if (defaultDataSize(node.type)) {
    delete converted.width;
    delete converted.height;
  }
  const { width, height } = knownSize(node);
  if (width !== undefined && height !== undefined) {
    converted.measured = { width, height };
    converted.handles = frameHandles(node.type, width, height);
    if (sizedAsCounted(node)) converted.className = SIZE_KNOWN_CLASS;
  }
  const locked = node.data.locked === true;
  const hidden = node.data.hidden === true;
  if (locked || hidden) converted.hidden = hidden;
  if (locked) Object.assign(converted, { draggable: false, deletable: false, connectable: false });
  flowNodes.set(node, converted);
  return converted;
}

export function toFlowNodes(nodes: readonly CanvasNode[]): Node[] {
  return nodes.map(toFlowNode);
}

export interface EdgeLook {
  hiddenNodes: ReadonlySet<string>;
  selectedNodes: ReadonlySet<string>;
  hideEdges: boolean;
  highlights: boolean;
}

interface EdgeState {
  hidden: boolean;
  highlighted: boolean;
}

const flowEdges = new WeakMap<CanvasEdge, { state: EdgeState; edge: Edge }>();

function edgeState(edge: CanvasEdge, look: EdgeLook): EdgeState {
  const hidden = look.hideEdges || edge.hidden === true || look.hiddenNodes.has(edge.source) || look.hiddenNodes.has(edge.target);
  const highlighted = !hidden && look.highlights && (look.selectedNodes.has(edge.source) || look.selectedNodes.has(edge.target));
  return { hidden, highlighted };
}

export function toFlowEdge(edge: CanvasEdge, look: EdgeLook): Edge {
  const state = edgeState(edge, look);
  const cached = flowEdges.get(edge);
  if (cached && cached.state.hidden === state.hidden && cached.state.highlighted === state.highlighted) return cached.edge;
  // Every edge is drawn as the one edge type there is, whatever a loaded file named.
  const converted: Edge = { ...(edge as Edge), type: "animated", hidden: state.hidden, data: { ...edge.data, highlighted: state.highlighted } };
  flowEdges.set(edge, { state, edge: converted });
  return converted;
}

/**
 * The look of the edges for these nodes; `previous` when it is the same, so that a drag, which
 * moves nodes without selecting or hiding any, does not walk every edge again on each move.
 */
export function edgeLookOf(nodes: readonly CanvasNode[], hideEdges: boolean, highlights: boolean, previous?: EdgeLook): EdgeLook {
  const hiddenNodes = new Set<string>();
  const selectedNodes = new Set<string>();
  for (const node of nodes) {
    if (node.data.hidden === true) hiddenNodes.add(node.id);
    if (node.selected === true) selectedNodes.add(node.id);
  }
  const next = { hiddenNodes, selectedNodes, hideEdges, highlights };
  return previous && sameLook(previous, next) ? previous : next;
}

function sameLook(a: EdgeLook, b: EdgeLook): boolean {
  return a.hideEdges === b.hideEdges && a.highlights === b.highlights && sameSet(a.hiddenNodes, b.hiddenNodes) && sameSet(a.selectedNodes, b.selectedNodes);
}

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a.size !== b.size) return false;
  for (const id of a) if (!b.has(id)) return false;
  return true;
}

/**
 * The previous list when the next one holds the same elements in the same order: the component
 * rebuilds its edge lookups on every new edge list, which a node drag would otherwise hand it on
 * every move.
 */
export function sameListOr<T>(previous: readonly T[] | undefined, next: readonly T[]): readonly T[] {
  if (!previous || previous.length !== next.length) return next;
  for (let i = 0; i < next.length; i++) if (previous[i] !== next[i]) return next;
  return previous;
}
