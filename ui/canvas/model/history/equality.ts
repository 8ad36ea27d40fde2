/**
 * Whether two documents count as the same history state. Order, selection, measured sizes and
 * the generation flag do not count; objects are compared by identity before their fields.
 */

import type { CanvasDocument, CanvasEdge, CanvasNode, NodeData, NodeStyle } from "../types";

export function documentsEqual(older: CanvasDocument, newer: CanvasDocument): boolean {
  if (older === newer) return true;
  return sameElements(older.nodes, newer.nodes, nodesEqual) && sameElements(older.edges, newer.edges, edgesEqual);
}

/** Walks both lists in step while they agree, and matches by id only from the first difference on. */
function sameElements<T extends { id: string }>(
  older: readonly T[],
  newer: readonly T[],
  equal: (a: T, b: T) => boolean,
): boolean {
  if (older === newer) return true;
  if (older.length !== newer.length) return false;
  let i = 0;
  while (i < newer.length && (newer[i] === older[i] || (newer[i]!.id === older[i]!.id && equal(older[i]!, newer[i]!)))) i++;
  if (i === newer.length) return true;
  const byId = new Map<string, T>();
  for (const item of older) byId.set(item.id, item);
  for (; i < newer.length; i++) {
    const item = newer[i]!;
    const match = byId.get(item.id);
    if (match === undefined || (match !== item && !equal(match, item))) return false;
  }
  return true;
}

function nodesEqual(a: CanvasNode, b: CanvasNode): boolean {
  return (
    a.type === b.type &&
    a.position.x === b.position.x &&
    a.position.y === b.position.y &&
    a.parentId === b.parentId &&
    a.width === b.width &&
    a.height === b.height &&
    a.extent === b.extent &&
    stylesEqual(a.style, b.style) &&
    dataEqual(a.data, b.data)
  );
}

function stylesEqual(a: NodeStyle | undefined, b: NodeStyle | undefined): boolean {
  if (a === b) return true;
  return sameKeysAndValues(a ?? {}, b ?? {}, null);
}

function dataEqual(a: NodeData, b: NodeData): boolean {
  return a === b || sameKeysAndValues(a, b, "generating");
}

function sameKeysAndValues(a: Record<string, unknown>, b: Record<string, unknown>, ignored: string | null): boolean {
  let count = 0;
  for (const key in a) {
    if (key === ignored) continue;
    if (!(key in b) || a[key] !== b[key]) return false;
    count++;
  }
  for (const key in b) if (key !== ignored) count--;
  return count === 0;
}

function edgesEqual(a: CanvasEdge, b: CanvasEdge): boolean {
  return (
    a.source === b.source &&
    a.target === b.target &&
    a.sourceHandle === b.sourceHandle &&
    a.targetHandle === b.targetHandle &&
    a.type === b.type &&
    a.label === b.label &&
    a.data === b.data
  );
}
