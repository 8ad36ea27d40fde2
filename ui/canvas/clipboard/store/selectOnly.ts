// Pasted content becomes the selection: everything selected before is deselected.

import type { CanvasStore } from "../../store/canvasStore";

export function selectOnly(store: CanvasStore, ids: readonly string[]): void {
  const state = store.getState();
  const fresh = new Set(ids);
  state.applyNodeChanges([
    ...state.selectionOrder.filter((id) => !fresh.has(id)).map((id) => ({ type: "select" as const, id, selected: false })),
    ...ids.map((id) => ({ type: "select" as const, id, selected: true })),
  ]);
}
