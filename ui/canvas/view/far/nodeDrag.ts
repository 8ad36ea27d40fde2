// Whether a node drag is under way: while it is, the selected nodes move together and the component
// draws them (and their edges), so that the far layer need not paint everything again on every move;
// a moved node out of view counts as drawn too, as it may come into view as it moves.

import { useSyncExternalStore } from "react";

type Listener = () => void;

let active = false;
const listeners = new Set<Listener>();

export function setNodeDragActive(next: boolean): void {
  if (active === next) return;
  active = next;
  listeners.forEach((listener) => listener());
}

export const isNodeDragActive = (): boolean => active;

export function subscribeNodeDrag(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** True while a drag moves this node: it is selected and a drag is under way. */
export function useMovedByDrag(selected: boolean): boolean {
  return useSyncExternalStore(subscribeNodeDrag, () => selected && active);
}
