/** Names the difference between two history states for the history panel. */

import { nonBlankLabel } from "../labels";
import type { CanvasDocument, CanvasNode, NodeData, NodeStyle } from "../types";

export function describeChange(older: CanvasDocument, newer: CanvasDocument): string {
  const olderNodes = byId(older.nodes);
  const newerNodes = byId(newer.nodes);

  const added = newer.nodes.filter((node) => !olderNodes.has(node.id));
  if (added.length > 0) return `添加 ${describeNodes(added)}`;
  const removed = older.nodes.filter((node) => !newerNodes.has(node.id));
  if (removed.length > 0) return `删除 ${describeNodes(removed)}`;

  const olderEdgeIds = new Set(older.edges.map((edge) => edge.id));
  const newerEdgeIds = new Set(newer.edges.map((edge) => edge.id));
  const addedEdges = newer.edges.filter((edge) => !olderEdgeIds.has(edge.id)).length;
  if (addedEdges > 0) return `添加 ${addedEdges} 条连线`;
  const removedEdges = older.edges.filter((edge) => !newerEdgeIds.has(edge.id)).length;
  if (removedEdges > 0) return `删除 ${removedEdges} 条连线`;

  const pairs = newer.nodes.map((node) => [olderNodes.get(node.id)!, node] as const);
  const moved = pairs.filter(([a, b]) => a.position.x !== b.position.x || a.position.y !== b.position.y);
  if (moved.length > 0) return `移动 ${describeNodes(moved.map(([, b]) => b))}`;
  const edited = pairs.filter(([a, b]) => a !== b && nodeEdited(a, b));
  if (edited.length > 0) return `编辑 ${describeNodes(edited.map(([, b]) => b))}`;
  return "无变化";
}

/** One node as its type and title, as in image「Image 2」; several as a count. */
export function describeNodes(nodes: readonly CanvasNode[]): string {
  if (nodes.length !== 1) return `${nodes.length} 个节点`;
  const node = nodes[0]!;
  const type = typeof node.type === "string" && node.type !== "" ? node.type : null;
  const title = nonBlankLabel(node.data?.label) ?? type ?? "节点";
  return `${type ?? "?"}「${title}」`;
}

function nodeEdited(a: CanvasNode, b: CanvasNode): boolean {
  return (
    a.width !== b.width ||
    a.height !== b.height ||
    a.extent !== b.extent ||
    a.parentId !== b.parentId ||
    stylesDiffer(a.style, b.style) ||
    dataText(a.data) !== dataText(b.data)
  );
}

function stylesDiffer(a: NodeStyle | undefined, b: NodeStyle | undefined): boolean {
  const left = a ?? {};
  const right = b ?? {};
  const keys = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const key of keys) if (left[key] !== right[key]) return true;
  return false;
}

function dataText(data: NodeData): string {
  const { generating: _generating, ...rest } = data;
  return JSON.stringify(rest);
}

function byId(nodes: readonly CanvasNode[]): Map<string, CanvasNode> {
  return new Map(nodes.map((node) => [node.id, node]));
}
