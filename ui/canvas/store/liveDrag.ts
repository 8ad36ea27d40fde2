/**
 * Where the nodes of a running drag stand. The canvas component moves them on its own while the
 * drag runs; the document takes their positions once, when the drag ends. Readers that draw around
 * the dragged nodes (the selection frame) follow them here in the meantime.
 */

import { createStore } from "zustand/vanilla";
import type { CanvasNode, XY } from "../model/types";

export interface LiveMove {
  id: string;
  position: XY;
}

export interface LiveDragState {
  positions: ReadonlyMap<string, XY>;
}

const NONE: ReadonlyMap<string, XY> = new Map();

export const liveDrag = createStore<LiveDragState>(() => ({ positions: NONE }));

export function moveLive(moves: readonly LiveMove[]): void {
  const positions = new Map(liveDrag.getState().positions);
  for (const { id, position } of moves) positions.set(id, position);
  liveDrag.setState({ positions });
}

export function endLiveDrag(): void {
  if (liveDrag.getState().positions.size > 0) liveDrag.setState({ positions: NONE });
}

/** The nodes as a running drag shows them: the list itself when nothing is being dragged. */
export function withLivePositions(nodes: CanvasNode[], positions: ReadonlyMap<string, XY>): CanvasNode[] {
  if (positions.size === 0) return nodes;
  return nodes.map((node) => {
    const position = positions.get(node.id);
    return position ? { ...node, position, dragging: true } : node;
  });
}
