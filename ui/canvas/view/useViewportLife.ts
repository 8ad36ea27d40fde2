// The viewport across a workflow's opening: reset, fitted or restored, kept while shown, written
// as zoom properties on the document root and published; and the moment the view becomes ready.

import { useEffect, useState } from "react";
import { useReactFlow, useReactFlowStoreApi } from "@xyflow/react";
import { canvasStore } from "../store/canvasStore";
import { INITIAL_VIEWPORT, type Viewport } from "./model/viewport";
import { showsEdgeHighlight } from "./model/zoomBands";
import { fittedViewport } from "./openingViewport";
import { startReadyCheck } from "./readyCheck";
import { createViewportKeeper } from "./viewportKeeping";
import { publishViewport } from "./viewportPublication";
import { readSavedViewport, writeSavedViewport } from "./wiring/savedViewport";
import { createZoomStyleWriter } from "./zoomStyle";

const browserFrames = {
  now: () => performance.now(),
  nextFrame: (callback: () => void) => {
    const id = requestAnimationFrame(callback);
    return () => cancelAnimationFrame(id);
  },
};

export interface ViewportLife {
  ready: boolean;
  /** The opening viewport is in place: the nodes may be drawn (before, they would be drawn where nobody looks). */
  placed: boolean;
  /** Edge highlights are drawn (the canvas is not zoomed far out). */
  highlights: boolean;
}

/** Runs while the canvas component is mounted; `loaded` tells that the workflow's document is in the store. */
export function useViewportLife(workflowId: string, loaded: boolean): ViewportLife {
  const flow = useReactFlow();
  const stores = useReactFlowStoreApi();
  // The workflow whose view is ready: false at once when another one opens.
  const [readyId, setReadyId] = useState<string | null>(null);
  // The workflow whose opening viewport is in place: false at once when another one opens.
  const [placedId, setPlacedId] = useState<string | null>(null);
  const [highlights, setHighlights] = useState(false);

  // Zoom properties, publication and the far band follow every viewport change.
  useEffect(() => {
    const writeZoomStyle = createZoomStyleWriter();
    const follow = () => {
      const { transform, width, height } = stores.viewportStore.getState();
      const [x, y, zoom] = transform;
      writeZoomStyle(zoom);
      setHighlights(showsEdgeHighlight(zoom));
      publishViewport({ x, y, zoom, width, height });
    };
    follow();
    const unsubscribe = stores.viewportStore.subscribe(follow);
    return () => {
      unsubscribe();
      publishViewport(null);
    };
  }, [stores]);

  useEffect(() => {
    setReadyId(null);
    setPlacedId(null);
    const saved = readSavedViewport(workflowId);
    void flow.setViewport(INITIAL_VIEWPORT, { duration: 0 });
    if (!loaded) return;

    const current = (): Viewport => {
      const [x, y, zoom] = stores.viewportStore.getState().transform;
      return { x, y, zoom };
    };
    const keeper = createViewportKeeper((viewport) => writeSavedViewport(workflowId, viewport));
    const stopCheck = startReadyCheck({
      ...browserFrames,
      // The fit needs the pane's size as well.
      canPanAndZoom: () => stores.optionsStore.getState().panZoom !== null && stores.viewportStore.getState().width > 0,
      fitQueued: () => stores.optionsStore.getState().fitViewQueued,
      restore: () => {
        const { width, height } = stores.viewportStore.getState();
        const opening = saved ?? fittedViewport(canvasStore.getState().nodes, { width, height });
        if (opening) void flow.setViewport(opening, { duration: 0 });
        keeper.start(current());
        setPlacedId(workflowId);
      },
      ready: () => setReadyId(workflowId),
    });
    const unsubscribe = stores.viewportStore.subscribe(() => keeper.observe(current()));
    return () => {
      stopCheck();
      unsubscribe();
      keeper.leave();
    };
  }, [workflowId, loaded, flow, stores]);

  return { ready: readyId === workflowId, placed: placedId === workflowId, highlights };
}
