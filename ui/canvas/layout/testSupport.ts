/** A canvas store holding given nodes, and a layout context that records notices and saves. */

import { createCanvasStore, type CanvasStore } from "../store/canvasStore";
import type { CanvasEdge, CanvasNode, XY } from "../model/types";
import { node } from "../testSupport";
import { absolutePositionsOf } from "./model/geometry";
import type { LayoutContext, NoticeKind } from "./layoutContext";

export interface LayoutFixture {
  store: CanvasStore;
  context: LayoutContext;
  notices: { kind: NoticeKind; message: string }[];
  saves: () => number;
  steps: () => number;
  /** Stored positions by id. */
  stored: () => Record<string, XY>;
  /** Positions on the canvas by id, through the parents. */
  drawn: () => Record<string, XY>;
}

/**
 * `nodes` are read from the canvas file (which gives every kind its data size); `made` are nodes
 * made on the canvas since, which have only what they were made with.
 */
export function layoutFixture(nodes: CanvasNode[], edges: CanvasEdge[] = [], made: CanvasNode[] = []): LayoutFixture {
  const store = createCanvasStore();
  store.getState().loadDocument({ nodes, edges }, "wf");
  if (made.length > 0) {
    store.getState().addNodes(made);
    store.setState({ pastStates: [] });
  }
  const notices: LayoutFixture["notices"] = [];
  let saves = 0;
  const context: LayoutContext = {
    store,
    notify: (kind, message) => notices.push({ kind, message }),
    saveNow: () => saves++,
  };
  const positions = (read: (n: CanvasNode) => XY) =>
    Object.fromEntries(store.getState().nodes.map((n) => [n.id, read(n)]));
  return {
    store,
    context,
    notices,
    saves: () => saves,
    steps: () => store.getState().pastStates.length,
    stored: () => positions((n) => n.position),
    drawn: () => {
      const absolute = absolutePositionsOf(store.getState().nodes);
      return positions((n) => absolute(n.id)!);
    },
  };
}

/** A selected image node at (x, y) of the given size, kept in its data as the canvas store keeps it. */
export function box(id: string, x: number, y: number, width = 100, height = 100, extra: Partial<CanvasNode> = {}): CanvasNode {
  return node(id, "image", { width, height }, { position: { x, y }, selected: true, ...extra });
}
