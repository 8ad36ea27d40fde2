// A drag of nodes that the canvas component shows on its own: the dragged nodes get their new
// positions inside the component and only they and their edges are drawn again. Handing the
// component a whole new node list on every move instead makes it walk all nodes and edges of the
// canvas each frame.

import type { InternalNode, ReactFlowStoreApi } from "@xyflow/react";
import type { XY } from "../model/types";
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
  const inView = viewportTest(stores);
  const moved = new Set<string>();
  let crossed = false;
  for (const { id, position } of moves) {
    const node = nodeLookup.get(id);
    if (!node) continue;
    const origin = node.parentId ? nodeLookup.get(node.parentId)?.internals.positionAbsolute : undefined;
    const positionAbsolute = origin ? { x: origin.x + position.x, y: origin.y + position.y } : position;
    crossed ||= inView(node, node.internals.positionAbsolute) !== inView(node, positionAbsolute);
    nodeLookup.set(id, { ...node, position, dragging: true, internals: { ...node.internals, positionAbsolute } });
    moved.add(id);
  }
  stores.optionsStore.getState().pubSub.publishNodes(moved);
  // A node entering or leaving the view changes which nodes and edges are drawn: the component
  // counts them again only then.
  if (crossed) stores.nodesStore.setState({});
}

/** Whether a node at a position overlaps the pane, as the component decides what it draws. */
function viewportTest(stores: ReactFlowStoreApi): (node: InternalNode, at: XY) => boolean {
  const { transform, width, height } = stores.viewportStore.getState();
  const [tx, ty, zoom] = transform;
  const left = -tx / zoom;
  const top = -ty / zoom;
  const right = left + width / zoom;
  const bottom = top + height / zoom;
  return (node, at) => {
    const nodeWidth = node.measured.width ?? node.width ?? 0;
    const nodeHeight = node.measured.height ?? node.height ?? 0;
    return at.x < right && at.x + nodeWidth > left && at.y < bottom && at.y + nodeHeight > top;
  };
}
