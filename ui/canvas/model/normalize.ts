/** Repairs a document read from a file so the rest of the page can rely on its shape. */

import { nonBlankLabel, numberedName, typeDisplayName } from "./labels";
import { defaultDataSize } from "./sizes";
import { isRecord } from "@/kit";
import { isTextKind, type CanvasDocument, type CanvasEdge, type CanvasNode, type NodeData } from "./types";

export interface LoadedDocument {
  nodes: readonly unknown[];
  edges: readonly unknown[];
}

export function normalizeDocument(document: LoadedDocument): CanvasDocument {
  const nodes = keepLastOfEachId(normalizeNodes(document.nodes));
  const nodeIds = new Set(nodes.map((node) => node.id));
  const edges = keepLastOfEachId(document.edges.filter(isEdgeLike)).filter(
    (edge) => nodeIds.has(edge.source) && nodeIds.has(edge.target),
  );
  return { nodes, edges };
}

/**
 * Fills labels, data sizes and text kinds. Entries without an id are not nodes and are skipped;
 * a node without a usable position starts at the origin rather than breaking the view.
 */
export function normalizeNodes(raw: readonly unknown[]): CanvasNode[] {
  const seenOfType = new Map<unknown, number>();
  const result: CanvasNode[] = [];
  for (const entry of raw) {
    if (!isNodeLike(entry)) continue;
    const before = seenOfType.get(entry.type) ?? 0;
    seenOfType.set(entry.type, before + 1);
    result.push({
      ...entry,
      position: isPosition(entry.position) ? entry.position : { x: 0, y: 0 },
      data: normalizeData(entry.type, entry.data, before),
    });
  }
  return result;
}

function normalizeData(type: unknown, raw: unknown, sameTypeBefore: number): NodeData {
  const data: NodeData = isRecord(raw) ? { ...raw } : {};
  if (nonBlankLabel(data.label) === null) {
    data.label = numberedName(typeDisplayName(type), sameTypeBefore);
  }
  const size = defaultDataSize(type);
  if (size) {
    if (typeof data.width !== "number") data.width = size.width;
    if (typeof data.height !== "number") data.height = size.height;
  }
  if (type === "text" && !isTextKind(data.kind)) data.kind = "text";
  return data;
}

/** Of several entries with one id, the last one stays, in its own place. */
function keepLastOfEachId<T extends { id: string }>(items: readonly T[]): T[] {
  const lastIndex = new Map<string, number>();
  items.forEach((item, index) => lastIndex.set(item.id, index));
  if (lastIndex.size === items.length) return [...items];
  return items.filter((item, index) => lastIndex.get(item.id) === index);
}

function isPosition(value: unknown): boolean {
  return isRecord(value) && typeof value.x === "number" && typeof value.y === "number";
}

function isNodeLike(value: unknown): value is CanvasNode {
  return isRecord(value) && typeof value.id === "string";
}

function isEdgeLike(value: unknown): value is CanvasEdge {
  return (
    isRecord(value) &&
    typeof value.id === "string" &&
    typeof value.source === "string" &&
    typeof value.target === "string"
  );
}
