/** Applies the change reports of the canvas view to the node list. */

import type { CanvasNode, XY } from "../model/types";

export type NodeChange =
  | { type: "position"; id: string; position?: XY; dragging?: boolean }
  | {
      type: "dimensions";
      id: string;
      dimensions?: { width: number; height: number };
      resizing?: boolean;
      /** Also set the node's own width and/or height, as resizing a group does. */
      setAttributes?: boolean | "width" | "height";
    }
  | { type: "select"; id: string; selected: boolean }
  | { type: "remove"; id: string }
  | { type: "add"; item: CanvasNode; index?: number }
  | { type: "replace"; id: string; item: CanvasNode };

export interface NodeListState {
  nodes: CanvasNode[];
  selectionOrder: string[];
}

/** The new nodes and selection order, or null when the changes change nothing. */
export function applyNodeChangesTo(state: NodeListState, changes: readonly NodeChange[]): NodeListState | null {
  const index = new Map(state.nodes.map((node, i) => [node.id, i]));
  const current = (id: string) => {
    const i = index.get(id);
    return i === undefined ? undefined : state.nodes[i];
  };
  const effective = changes.filter(
    (change) => !(change.type === "dimensions" && isIdleMeasurement(change, current(change.id))),
  );
  if (effective.length === 0) return null;

  const edited = new Map<string, CanvasNode>();
  const removed = new Set<string>();
  const added: { item: CanvasNode; index?: number }[] = [];
  const moved = new Set<string>();
  let selectionOrder = state.selectionOrder;
  let membershipChanged = false;

  for (const change of effective) {
    if (change.type === "add") {
      added.push(change);
      membershipChanged = true;
      continue;
    }
    if (change.type === "remove") {
      removed.add(change.id);
      selectionOrder = selectionOrder.filter((id) => id !== change.id);
      membershipChanged = true;
      continue;
    }
    if (change.type === "replace") {
      edited.set(change.id, change.item);
      membershipChanged = true;
      continue;
    }
    const node = edited.get(change.id) ?? current(change.id);
    if (!node) continue;
    if (change.type === "position") {
      if (change.position || change.dragging !== undefined) edited.set(node.id, withPosition(node, change));
      moved.add(node.id);
    } else if (change.type === "dimensions") {
      if (change.dimensions) edited.set(node.id, withDimensions(node, change));
    } else {
      edited.set(node.id, { ...node, selected: change.selected });
      selectionOrder = change.selected
        ? selectionOrder.includes(node.id) ? selectionOrder : [...selectionOrder, node.id]
        : selectionOrder.filter((id) => id !== node.id);
    }
  }

  let nodes = state.nodes.filter((node) => !removed.has(node.id)).map((node) => edited.get(node.id) ?? node);
  for (const { item, index: at } of added) {
    if (at === undefined) nodes.push(item);
    else nodes.splice(at, 0, item);
  }
  if (moved.size > 0) nodes = refreshDescendants(nodes, moved);
  if (membershipChanged) {
    const present = new Set(nodes.map((node) => node.id));
    selectionOrder = selectionOrder.filter((id) => present.has(id));
  }
  return { nodes, selectionOrder };
}

/** Every node of a drag is marked as dragged, not only the one under the pointer. */
function withPosition(node: CanvasNode, change: Extract<NodeChange, { type: "position" }>): CanvasNode {
  const next: CanvasNode = { ...node, position: change.position ?? node.position };
  if (change.dragging !== undefined) next.dragging = change.dragging;
  return next;
}

/** A measurement that repeats what the node already has changes nothing. */
function isIdleMeasurement(
  change: Extract<NodeChange, { type: "dimensions" }>,
  node: CanvasNode | undefined,
): boolean {
  if (!node) return false;
  const size = change.dimensions;
  if (!size) return true;
  if (node.measured?.width !== size.width || node.measured?.height !== size.height) return false;
  const sets = change.setAttributes;
  const widthSame = !(sets === true || sets === "width") || node.width === size.width;
  const heightSame = !(sets === true || sets === "height") || node.height === size.height;
  return widthSame && heightSame;
}

function withDimensions(node: CanvasNode, change: Extract<NodeChange, { type: "dimensions" }>): CanvasNode {
  const size = change.dimensions!;
  const next: CanvasNode = { ...node, measured: { width: size.width, height: size.height } };
  if (change.setAttributes === true || change.setAttributes === "width") next.width = size.width;
  if (change.setAttributes === true || change.setAttributes === "height") next.height = size.height;
  return next;
}

/** Members of moved groups become new objects so that views recompute their absolute positions. */
function refreshDescendants(nodes: CanvasNode[], moved: ReadonlySet<string>): CanvasNode[] {
  // A drag of free nodes, the common case, moves no group: skip building the member lists.
  if (!nodes.some((node) => node.parentId !== undefined && moved.has(node.parentId))) return nodes;
  const children = new Map<string, string[]>();
  for (const node of nodes) {
    if (node.parentId === undefined) continue;
    const list = children.get(node.parentId);
    if (list) list.push(node.id);
    else children.set(node.parentId, [node.id]);
  }
  const toCopy = new Set<string>();
  const stack = [...moved];
  while (stack.length > 0) {
    for (const child of children.get(stack.pop()!) ?? []) {
      if (!toCopy.has(child)) {
        toCopy.add(child);
        stack.push(child);
      }
    }
  }
  return toCopy.size === 0 ? nodes : nodes.map((node) => (toCopy.has(node.id) ? { ...node } : node));
}
