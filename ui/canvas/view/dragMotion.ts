// A drag of nodes that the canvas component shows on its own: the dragged nodes get their new
// positions inside the component and only they and their edges are placed again (dragElements.ts
// moves them in the page). Handing the
// component a whole new node list on every move instead makes it walk all nodes and edges of the
// canvas each frame.
//
// The component draws only what overlaps the pane and counts that again only when told. A count
// walks every node and edge of the canvas and redraws both lists, so a drag asks for one only when
// something it moves comes into the pane; what it moves out stays drawn, unseen beyond the pane's
// edge, until the next count (the drop's at the latest).

import type { InternalNode, ReactFlowStoreApi } from "@xyflow/react";
import type { XY } from "../model/types";
import type { NodeChange } from "../store/nodeChanges";
import { liveDrag, type LiveMove } from "../store/liveDrag";
import { createDragElements, type DragElements } from "./dragElements";
import { canvasViewSettings } from "./wiring/viewSettings";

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
  const moved = new Map<string, XY>();
  const movedFrom = new Map<string, XY>();
  for (const { id, position } of moves) {
    const node = nodeLookup.get(id);
    if (!node) continue;
    const origin = node.parentId ? nodeLookup.get(node.parentId)?.internals.positionAbsolute : undefined;
    const positionAbsolute = origin ? { x: origin.x + position.x, y: origin.y + position.y } : position;
    before.set(id, boxOf(node));
    movedFrom.set(id, node.internals.positionAbsolute);
    moved.set(id, positionAbsolute);
    nodeLookup.set(id, { ...node, position, dragging: true, internals: { ...node.internals, positionAbsolute } });
  }
  const drawn = drawnSinceCount(stores);
  const enters = entersPane(stores, drawn, before);
  // The minimap draws each node from the component's notice of its move.
  if (canvasViewSettings.getState().showMinimap) stores.optionsStore.getState().pubSub.publishNodes(new Set(moved.keys()));
  else redrawEdges(stores, dragElementsOf(stores, drawn).place(moved, movedFrom));
  if (enters) {
    drawnBy.delete(stores);
    stores.nodesStore.setState({});
  }
}

const dragElements = new WeakMap<ReactFlowStoreApi, DragElements>();

/** The page elements of the running drag; they are let go when the drag ends. */
function dragElementsOf(stores: ReactFlowStoreApi, drawn: Drawn): DragElements {
  let elements = dragElements.get(stores);
  if (!elements) {
    const created = createDragElements(stores);
    const stop = liveDrag.subscribe(({ positions }) => {
      if (positions.size > 0) return;
      stop();
      created.end();
      dragElements.delete(stores);
    });
    dragElements.set(stores, created);
    elements = created;
  }
  if (drawn.fresh) {
    drawn.fresh = false;
    elements.recounted();
  }
  return elements;
}

/** Has the component draw these edges again: each is handed to it as a new object, as an edit would. */
function redrawEdges(stores: ReactFlowStoreApi, ids: readonly string[]): void {
  if (ids.length === 0) return;
  const { edgeLookup } = stores.edgesStore.getState();
  for (const id of ids) {
    const edge = edgeLookup.get(id);
    if (edge) edgeLookup.set(id, { ...edge });
  }
  stores.optionsStore.getState().pubSub.publishEdges(new Set(ids));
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
 * What the component drew when it last counted: its node list, edge list and viewport, each
 * replaced on a count; and what a drag moved out of the pane since, which it still draws.
 */
interface Drawn {
  counted: readonly unknown[];
  outside: Set<string>;
  /** Not yet seen by the drag's elements, which then look up what is drawn afresh. */
  fresh: boolean;
}

const drawnBy = new WeakMap<ReactFlowStoreApi, Drawn>();

function drawnSinceCount(stores: ReactFlowStoreApi): Drawn {
  const counted = [stores.nodesStore.getState().nodes, stores.edgesStore.getState().edges, stores.viewportStore.getState().transform];
  const drawn = drawnBy.get(stores);
  if (drawn && drawn.counted.every((part, at) => part === counted[at])) return drawn;
  const fresh = { counted, outside: new Set<string>(), fresh: true };
  drawnBy.set(stores, fresh);
  return fresh;
}

/**
 * Whether a moved node, or an edge of one (drawn while the box around its two nodes overlaps the
 * pane), came into the pane while not drawn. `before` holds the moved nodes' boxes before the move.
 */
function entersPane(stores: ReactFlowStoreApi, drawn: Drawn, before: ReadonlyMap<string, Box>): boolean {
  const { nodeLookup } = stores.nodesStore.getState();
  const { connectionLookup } = stores.edgesStore.getState();
  const inView = viewportTest(stores);
  const now = (id: string) => {
    const node = nodeLookup.get(id);
    return node && boxOf(node);
  };
  const earlier = (id: string) => before.get(id) ?? now(id);
  let enters = false;
  const crossing = (key: string, was: boolean, is: boolean) => {
    if (was === is) return;
    if (!is) drawn.outside.add(key);
    else if (!drawn.outside.delete(key)) enters = true;
  };
  const seenEdges = new Set<string>();
  for (const [id, box] of before) {
    crossing(`node:${id}`, inView(box), inView(now(id)!));
    for (const { edgeId, source, target } of connectionLookup.get(id)?.values() ?? []) {
      if (seenEdges.has(edgeId)) continue;
      seenEdges.add(edgeId);
      const [sourceBefore, targetBefore, sourceNow, targetNow] = [earlier(source), earlier(target), now(source), now(target)];
      if (!sourceBefore || !targetBefore || !sourceNow || !targetNow) continue;
      crossing(`edge:${edgeId}`, inView(union(sourceBefore, targetBefore)), inView(union(sourceNow, targetNow)));
    }
  }
  return enters;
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
