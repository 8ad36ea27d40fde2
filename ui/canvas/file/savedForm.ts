/**
 * The form in which a document is written to the canvas file: fixed key order, and nothing that
 * belongs to the view (selection, measurements, drag flags) or to a running generation.
 */

import { nodeKindOf } from "@/nodes/kinds";
import { VIEW_FLAGS, type CanvasDocument, type CanvasEdge, type CanvasNode, type NodeData, type XY } from "../model/types";

export interface SavedNode {
  id: string;
  type: string;
  position: XY;
  data?: NodeData;
  parentId?: string;
  extent?: "parent";
  width?: number;
  height?: number;
  style?: { zIndex: number };
}

export interface SavedEdge {
  id: string;
  source: string;
  target: string;
  sourceHandle?: string | null;
  targetHandle?: string | null;
  type?: string;
  label?: string;
}

export interface SavedCanvasDocument {
  nodes: SavedNode[];
  edges: SavedEdge[];
}

export function toSavedDocument(document: CanvasDocument): SavedCanvasDocument {
  return { nodes: document.nodes.map(toSavedNode), edges: document.edges.map(toSavedEdge) };
}

/** What the view adds to a node; never saved. */
const VIEW_KEYS: ReadonlySet<string> = new Set(["selected", "measured", ...VIEW_FLAGS]);

/**
 * Keys left undefined disappear when the file is written as JSON. A node of a type this page does
 * not know (written by a later version, say) keeps everything it was loaded with but the view's.
 */
export function toSavedNode(node: CanvasNode): SavedNode {
  const saved = projectedNode(node);
  return nodeKindOf(node.type) ? saved : withOwnFields(node, saved);
}

function withOwnFields(node: CanvasNode, saved: SavedNode): SavedNode {
  const kept: Record<string, unknown> = { ...saved, style: node.style };
  for (const [key, value] of Object.entries(node)) {
    if (!(key in kept) && !VIEW_KEYS.has(key)) kept[key] = value;
  }
  return kept as unknown as SavedNode;
}

function projectedNode(node: CanvasNode): SavedNode {
  return {
    id: node.id,
    type: node.type,
    position: node.position,
    data: withoutGenerating(node.data),
    parentId: node.parentId,
    extent: node.extent,
    width: node.width,
    height: node.height,
    style: node.style && node.style.zIndex !== undefined ? { zIndex: node.style.zIndex } : undefined,
  };
}

export function toSavedEdge(edge: CanvasEdge): SavedEdge {
  return {
    id: edge.id,
    source: edge.source,
    target: edge.target,
    sourceHandle: edge.sourceHandle,
    targetHandle: edge.targetHandle,
    type: edge.type,
    label: edge.label,
  };
}

function withoutGenerating(data: NodeData | undefined): NodeData | undefined {
  if (!data || !("generating" in data)) return data;
  const { generating: _generating, ...rest } = data;
  return rest;
}
