// Style changes of a node made in a burst (dragging the size slider, trying colours) become one undo
// step: recording pauses at the first change and resumes 800 ms after the last, or when the node goes.

import type { CanvasStore, CanvasStoreState, NodeData } from "@/canvas";

export const STYLE_BURST_MS = 800;

export function createStyleBurst(store: CanvasStore, nodeId: string) {
  let snapshot: ReturnType<CanvasStoreState["takeSnapshot"]> | undefined;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const finish = () => {
    if (timer === null) return;
    clearTimeout(timer);
    timer = null;
    const state = store.getState();
    state.commitSnapshot(snapshot);
    state.resume();
  };

  return {
    apply(patch: Partial<NodeData>): void {
      const state = store.getState();
      if (timer === null) {
        snapshot = state.takeSnapshot();
        state.pause();
      } else {
        clearTimeout(timer);
      }
      timer = setTimeout(finish, STYLE_BURST_MS);
      state.updateNodeData(nodeId, patch);
    },
    /** Ends a running burst now (the node goes away). */
    finish,
  };
}
