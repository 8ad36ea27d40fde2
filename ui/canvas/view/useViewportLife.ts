// The viewport across a workflow's opening: reset, fitted or restored, kept while shown, written
// as zoom properties on the document root and published; and the moment the view becomes ready.

import { useEffect, useState } from "react";
import { useReactFlow, useReactFlowStoreApi } from "@xyflow/react";
import { canvasStore } from "../store/canvasStore";
import { FIT_VIEW_OPTIONS, INITIAL_VIEWPORT, type Viewport } from "./model/viewport";
import { showsEdgeHighlight } from "./model/zoomBands";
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
  /** Edge highlights are drawn (the canvas is not zoomed far out). */
  highlights: boolean;
}

/** Runs while the canvas component is mounted; `loaded` tells that the workflow's document is in the store. */
export function useViewportLife(workflowId: string, loaded: boolean): ViewportLife {
  const flow = useReactFlow();
  const stores = useReactFlowStoreApi();
  const [ready, setReady] = useState(false);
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
    setReady(false);
    const saved = readSavedViewport(workflowId);
    void flow.setViewport(INITIAL_VIEWPORT, { duration: 0 });
    if (!loaded) return;

    const current = (): Viewport => {
      const [x, y, zoom] = stores.viewportStore.getState().transform;
      return { x, y, zoom };
    };
    const keeper = createViewportKeeper((viewport) => writeSavedViewport(workflowId, viewport));
    if (!saved && canvasStore.getState().nodes.length > 0) void flow.fitView(FIT_VIEW_OPTIONS);
    const stopCheck = startReadyCheck({
      ...browserFrames,
      canPanAndZoom: () => stores.optionsStore.getState().panZoom !== null,
      fitQueued: () => stores.optionsStore.getState().fitViewQueued,
      restore: () => {
        if (saved) void flow.setViewport(saved, { duration: 0 });
        keeper.start(saved ?? current());
      },
      ready: () => setReady(true),
    });
    const unsubscribe = stores.viewportStore.subscribe(() => keeper.observe(current()));
    return () => {
      stopCheck();
      unsubscribe();
      keeper.leave();
    };
  }, [workflowId, loaded, flow, stores]);

  return { ready, highlights };
}
