// A drag of nodes that the canvas component shows on its own: the dragged nodes get their new
// positions inside the component and only they and their edges are drawn again. Handing the
// component a whole new node list on every move instead makes it walk all nodes and edges of the
// canvas each frame.

import type { InternalNode, ReactFlowStoreApi } from "@xyflow/react";
import type { NodeChange } from "../store/nodeChanges";
import type { LiveMove } from "../store/liveDrag";

/**
 * The moves of a running drag when the component can show them alone, else null: every change is
 * a move of a dragged node that holds no other nodes (a group's members would move with it).
 */
export function liveMovesOf(changes: readonly NodeChange[], stores: ReactFlowStoreApi): LiveMove[] | null {
  if (changes.length === 0) return null;
  const { parentLookup } = stores.nodesStore.getState();
  const moves: LiveMove[] = [];
  for (const change of changes) {
    if (change.type !== "position" || change.dragging !== true || !change.position || parentLookup.has(change.id)) return null;
    moves.push({ id: change.id, position: change.position });
  }
  return moves;
}

/** Whether a drag ends with these changes: its last report moves the nodes with the flag cleared. */
export function endsDrag(changes: readonly NodeChange[]): boolean {
  return changes.some((change) => change.type === "position" && change.dragging !== true);
}

export function moveInComponent(stores: ReactFlowStoreApi, moves: readonly LiveMove[]): void {
  const { nodeLookup } = stores.nodesStore.getState();
  const before = new Map<string, Box>();
  for (const { id, position } of moves) {
    const node = nodeLookup.get(id);
    if (!node) continue;
    const origin = node.parentId ? nodeLookup.get(node.parentId)?.internals.positionAbsolute : undefined;
    const positionAbsolute = origin ? { x: origin.x + position.x, y: origin.y + position.y } : position;
    before.set(id, boxOf(node));
    nodeLookup.set(id, { ...node, position, dragging: true, internals: { ...node.internals, positionAbsolute } });
  }
  stores.optionsStore.getState().pubSub.publishNodes(new Set(before.keys()));
  // A node or an edge entering or leaving the view changes what is drawn: the component counts
  // them again only then.
  if (crossesPane(stores, before)) stores.nodesStore.setState({});
}

interface Box {
  x: number;
  y: number;
  x2: number;
  y2: number;
}

function boxOf(node: InternalNode): Box {
  const { x, y } = node.internals.positionAbsolute;
  return { x, y, x2: x + (node.measured.width ?? node.width ?? 0), y2: y + (node.measured.height ?? node.height ?? 0) };
}

function union(a: Box, b: Box): Box {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), x2: Math.max(a.x2, b.x2), y2: Math.max(a.y2, b.y2) };
}

/**
 * Whether a moved node, or an edge of one (drawn while the box around its two nodes overlaps the
 * pane), went into or out of the pane. `before` holds the moved nodes' boxes before the move.
 */
function crossesPane(stores: ReactFlowStoreApi, before: ReadonlyMap<string, Box>): boolean {
  const { nodeLookup } = stores.nodesStore.getState();
  const { connectionLookup } = stores.edgesStore.getState();
  const inView = viewportTest(stores);
  const now = (id: string) => {
    const node = nodeLookup.get(id);
    return node && boxOf(node);
  };
  const earlier = (id: string) => before.get(id) ?? now(id);
  for (const [id, box] of before) {
    if (inView(box) !== inView(now(id)!)) return true;
    for (const { source, target } of connectionLookup.get(id)?.values() ?? []) {
      const [sourceBefore, targetBefore, sourceNow, targetNow] = [earlier(source), earlier(target), now(source), now(target)];
      if (!sourceBefore || !targetBefore || !sourceNow || !targetNow) continue;
      if (inView(union(sourceBefore, targetBefore)) !== inView(union(sourceNow, targetNow))) return true;
    }
  }
  return false;
}

/** Whether a box overlaps the pane, as the component decides what it draws. */
function viewportTest(stores: ReactFlowStoreApi): (box: Box) => boolean {
  const { transform, width, height } = stores.viewportStore.getState();
  const [tx, ty, zoom] = transform;
  const left = -tx / zoom;
  const top = -ty / zoom;
  const right = left + width / zoom;
  const bottom = top + height / zoom;
  return (box) => box.x < right && box.x2 > left && box.y < bottom && box.y2 > top;
}
