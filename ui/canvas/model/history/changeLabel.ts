/** Names the difference between two history states for the history panel. */

import { nonBlankLabel } from "../labels";
import type { CanvasDocument, CanvasNode, NodeData, NodeStyle } from "../types";

export function describeChange(older: CanvasDocument, newer: CanvasDocument): string {
  // Most neighbouring states hold the same nodes in the same order; they pair up by position, and
  // building lookups over thousands of nodes is left to the states where nodes came or went.
  const sameNodes = sameIdSequence(older.nodes, newer.nodes);
  const olderNodes = sameNodes ? null : byId(older.nodes);
  if (olderNodes) {
    const added = newer.nodes.filter((node) => !olderNodes.has(node.id));
    if (added.length > 0) return `添加 ${describeNodes(added)}`;
    const newerIds = new Set(newer.nodes.map((node) => node.id));
    const removed = older.nodes.filter((node) => !newerIds.has(node.id));
    if (removed.length > 0) return `删除 ${describeNodes(removed)}`;
  }

  if (older.edges !== newer.edges) {
    const olderEdgeIds = new Set(older.edges.map((edge) => edge.id));
    const newerEdgeIds = new Set(newer.edges.map((edge) => edge.id));
    const addedEdges = newer.edges.filter((edge) => !olderEdgeIds.has(edge.id)).length;
    if (addedEdges > 0) return `添加 ${addedEdges} 条连线`;
    const removedEdges = older.edges.filter((edge) => !newerEdgeIds.has(edge.id)).length;
    if (removedEdges > 0) return `删除 ${removedEdges} 条连线`;
  }

  const olderOf = (node: CanvasNode, index: number) => (olderNodes ? olderNodes.get(node.id)! : older.nodes[index]!);
  const moved = newer.nodes.filter((b, i) => {
    const a = olderOf(b, i);
    return a !== b && (a.position.x !== b.position.x || a.position.y !== b.position.y);
  });
  if (moved.length > 0) return `移动 ${describeNodes(moved)}`;
  const edited = newer.nodes.filter((b, i) => {
    const a = olderOf(b, i);
    return a !== b && nodeEdited(a, b);
  });
  if (edited.length > 0) return `编辑 ${describeNodes(edited)}`;
  return "无变化";
}

function sameIdSequence(a: readonly CanvasNode[], b: readonly CanvasNode[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i] && a[i]!.id !== b[i]!.id) return false;
  return true;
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
