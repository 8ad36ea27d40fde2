// The clipboard payload: copied nodes with positions relative to their top-left-most corner, the
// edges between them, and where each node's stored file lies in the source workflow. Keys are
// written in a fixed order; keys whose value is undefined drop out of the JSON text.

import type { CanvasEdge, CanvasNode, NodeData, NodeStyle } from "../../model/types";
import { ownFileOf, type NodeFile } from "./nodeFiles";
import { absolutePosition, byId } from "./tree";

export const PAYLOAD_VERSION = 2;

export interface ClipboardNode {
  id: string;
  type: string;
  relX: number;
  relY: number;
  data: NodeData;
  width?: number;
  height?: number;
  parentId: string | null;
  extent?: CanvasNode["extent"];
  style?: NodeStyle;
  srcPath?: string;
  srcWf: string;
}

export interface ClipboardEdge {
  id: string;
  source: string;
  target: string;
  sourceHandle: string | null;
  targetHandle: string | null;
  type?: string;
  data?: Record<string, unknown>;
}

export interface ClipboardPayload {
  version: typeof PAYLOAD_VERSION;
  nodes: ClipboardNode[];
  edges: ClipboardEdge[];
}

export interface PayloadSource {
  /** The workflow shown, or "" when none is. */
  workflowId: string;
  /** Absolute path of a stored file of that workflow, or null when its register has no entry. */
  filePath(file: NodeFile): string | null;
}

/** The payload of the chosen nodes (ids that exist, in payload order) and the edges joining them. */
export function buildPayload(
  document: { nodes: readonly CanvasNode[]; edges: readonly CanvasEdge[] },
  chosenIds: readonly string[],
  source: PayloadSource,
): ClipboardPayload {
  const index = byId(document.nodes);
  const chosen = chosenIds.flatMap((id) => index.get(id) ?? []);
  const positions = chosen.map((node) => absolutePosition(node, index));
  const minX = Math.min(...positions.map((p) => p.x));
  const minY = Math.min(...positions.map((p) => p.y));
  const ids = new Set(chosenIds);
  return {
    version: PAYLOAD_VERSION,
    nodes: chosen.map((node, i) => clipboardNode(node, positions[i]!.x - minX, positions[i]!.y - minY, source)),
    edges: document.edges.filter((edge) => ids.has(edge.source) && ids.has(edge.target)).map(clipboardEdge),
  };
}

function clipboardNode(node: CanvasNode, relX: number, relY: number, source: PayloadSource): ClipboardNode {
  const file = ownFileOf(node.type, node.data);
  return {
    id: node.id,
    type: node.type,
    relX,
    relY,
    data: node.data,
    width: typeof node.width === "number" ? node.width : undefined,
    height: typeof node.height === "number" ? node.height : undefined,
    parentId: node.parentId ?? null,
    extent: node.extent,
    style: node.style ? { ...node.style } : undefined,
    srcPath: (file && source.filePath(file)) ?? undefined,
    srcWf: source.workflowId,
  };
}

function clipboardEdge(edge: CanvasEdge): ClipboardEdge {
  return {
    id: edge.id,
    source: edge.source,
    target: edge.target,
    sourceHandle: edge.sourceHandle ?? null,
    targetHandle: edge.targetHandle ?? null,
    type: edge.type,
    data: edge.data,
  };
}

/** The payload as clipboard text; the text is the deep copy that travels. */
export function payloadText(payload: ClipboardPayload): string {
  return JSON.stringify(payload);
}
