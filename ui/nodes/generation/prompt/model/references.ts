// Upstream references of a generating node: which nodes feed it, in the user's order, under which
// labels, and which of them the model cannot take.

import type { CanvasEdge, CanvasNode, MediaRef } from "@/canvas";
import { mediaRefOf } from "@/canvas";
import { MEDIA_KINDS, type NativeMediaKind } from "../../../kinds";

/** The panels that list references: the image panel takes images, the video panel all media. */
export type ReferencePanel = "image" | "video";

export type ReferenceType = "image" | "video" | "audio" | "text" | "group";

/** What the prompt field can reference. */
export interface ReferenceItem {
  id: string;
  /** The text after the trigger ("图片1"). */
  label: string;
  type: ReferenceType;
  /** The node's label, trimmed. */
  title: string;
}

export interface Reference extends ReferenceItem {
  node: CanvasNode;
  media: MediaRef | null;
  /** The edge from this reference to the node; null for an ancestor taken through 透传. */
  edgeId: string | null;
  overLimit: boolean;
}

export interface Upstream {
  node: CanvasNode;
  edgeId: string | null;
}

const PANEL_TYPES: Record<ReferencePanel, readonly string[]> = {
  image: ["image"],
  video: ["image", "video", "audio"],
};

/** Direct sources in edge order; with `penetrate`, every ancestor breadth first. Each node once. */
export function collectUpstream(
  nodes: readonly CanvasNode[],
  edges: readonly CanvasEdge[],
  nodeId: string,
  penetrate: boolean,
  panel: ReferencePanel,
): Upstream[] {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const directEdge = new Map<string, string>();
  for (const edge of edges) if (edge.target === nodeId && !directEdge.has(edge.source)) directEdge.set(edge.source, edge.id);

  const found: string[] = [];
  const seen = new Set([nodeId]);
  const queue = [nodeId];
  while (queue.length > 0) {
    const target = queue.shift()!;
    for (const edge of edges) {
      if (edge.target !== target || seen.has(edge.source)) continue;
      seen.add(edge.source);
      found.push(edge.source);
      if (penetrate) queue.push(edge.source);
    }
  }

  const kept = PANEL_TYPES[panel];
  return found.flatMap((id) => {
    const node = byId.get(id);
    return node && kept.includes(node.type) ? [{ node, edgeId: directEdge.get(id) ?? null }] : [];
  });
}

/** Nodes named in `mediaOrder` first, in its order; the rest in collection order. */
export function orderReferences<T extends { node: CanvasNode }>(collected: readonly T[], mediaOrder: unknown): T[] {
  const order = Array.isArray(mediaOrder) ? mediaOrder.filter((id): id is string => typeof id === "string") : [];
  const byId = new Map(collected.map((entry) => [entry.node.id, entry]));
  const first = [...new Set(order)].flatMap((id) => (byId.has(id) ? [byId.get(id)!] : []));
  const placed = new Set(first.map((entry) => entry.node.id));
  return [...first, ...collected.filter((entry) => !placed.has(entry.node.id))];
}

export function titleOf(node: CanvasNode): string {
  return typeof node.data.label === "string" ? node.data.label.trim() : "";
}

export function referenceTypeOf(node: CanvasNode): ReferenceType {
  const type = node.type;
  return type === "image" || type === "video" || type === "audio" || type === "group" ? type : "text";
}

/** The word a label starts with, per media type. */
export const TYPE_WORDS: Readonly<Record<ReferenceType, string>> = {
  image: "图片",
  video: "视频",
  audio: "音频",
  text: "文本",
  group: "分组",
};

/** Image panel: 图片 and the position; video panel: the type's word and the position among its type. */
export function referenceItems(panel: ReferencePanel, ordered: readonly { node: CanvasNode }[]): ReferenceItem[] {
  const counts = new Map<ReferenceType, number>();
  return ordered.map(({ node }, position) => {
    const type = referenceTypeOf(node);
    const count = (counts.get(type) ?? 0) + 1;
    counts.set(type, count);
    const label = panel === "image" ? `${TYPE_WORDS.image}${position + 1}` : `${TYPE_WORDS[type]}${count}`;
    return { id: node.id, label, type, title: titleOf(node) };
  });
}

export function mediaOfNode(node: CanvasNode): MediaRef | null {
  const type = node.type;
  if (type !== "image" && type !== "video" && type !== "audio") return null;
  return mediaRefOf(node.data[MEDIA_KINDS[type as NativeMediaKind].dataField]);
}
