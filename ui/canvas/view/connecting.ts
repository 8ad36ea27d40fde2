// Connections the user draws: released on a handle, on another node's body, or on empty canvas
// (which opens the connect-node menu).

import type { FinalConnectionState } from "@xyflow/react";
import { connectNodes } from "../store/connect";
import { canvasStore } from "../store/canvasStore";
import { edgeEnds, resolveConnectionRelease, type ReleaseLayer } from "./model/connectionRelease";
import { openMenu } from "./menus/menuFamily";

export const CONNECT_NODE_MENU = "connect-node";

/** What the connect-node menu needs to finish the connection. */
export interface PendingConnection {
  startNodeId: string;
  startedAtInput: boolean;
}

/** Adds the edge between the start node and another, in the direction the drag set; one undo step with its prompt. */
export function connectFromStart(startNodeId: string, otherNodeId: string, startedAtInput: boolean): boolean {
  const { source, target } = edgeEnds(startNodeId, otherNodeId, startedAtInput);
  return connectNodes(canvasStore, source, target);
}

function layerOf(element: Element): ReleaseLayer {
  if (element.closest(".react-flow__connectionline, .react-flow__edges, .react-flow__edge")) return { kind: "see-through" };
  const node = element.closest<HTMLElement>(".react-flow__node");
  if (node?.dataset.id) return { kind: "node", nodeId: node.dataset.id };
  if (element.classList.contains("react-flow__pane")) return { kind: "pane" };
  // The layers that hold the nodes and edges are no content of their own.
  if (element.classList.contains("react-flow__viewport") || element.classList.contains("react-flow__nodes")) return { kind: "see-through" };
  return { kind: "other" };
}

function releasePoint(event: MouseEvent | TouchEvent): { x: number; y: number } | null {
  if ("changedTouches" in event) {
    const touch = event.changedTouches[0];
    return touch ? { x: touch.clientX, y: touch.clientY } : null;
  }
  return Number.isFinite(event.clientX) && Number.isFinite(event.clientY) ? { x: event.clientX, y: event.clientY } : null;
}

/** A release away from every handle: another node under the pointer gets the edge, empty canvas opens the menu. */
export function finishConnection(event: MouseEvent | TouchEvent, state: FinalConnectionState): void {
  // A release on (or near) a handle was reported to onConnect, or refused by the component.
  if (state.isValid !== null || !state.fromNode || !state.fromHandle) return;
  const point = releasePoint(event);
  if (!point) return;
  const startNodeId = state.fromNode.id;
  const startedAtInput = state.fromHandle.type === "target";
  const layers = document.elementsFromPoint(point.x, point.y).map(layerOf);
  const exists = (id: string) => canvasStore.getState().nodes.some((node) => node.id === id);
  const outcome = resolveConnectionRelease(layers, startNodeId, exists);
  if (outcome.kind === "connect") connectFromStart(startNodeId, outcome.nodeId, startedAtInput);
  else if (outcome.kind === "menu") {
    const payload: PendingConnection = { startNodeId, startedAtInput };
    openMenu({ id: CONNECT_NODE_MENU, x: point.x, y: point.y, payload });
  }
}
