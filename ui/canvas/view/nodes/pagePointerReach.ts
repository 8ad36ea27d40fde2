// The page's one pointer reach, fed while the canvas is shown: the pointer counts only in the far
// zoom band (nearer in, what it brings is always drawn). The pointer's move comes before the
// component's mouse move, so a connection being drawn finds the handles it nears in the page.

import { useCallback, useEffect, useSyncExternalStore } from "react";
import { useReactFlowStoreApi } from "@xyflow/react";
import type { XY } from "../../model/types";
import { zoomBand } from "../model/zoomBands";
import { createPointerReach, type Area } from "./pointerReach";

export const pagePointerReach = createPointerReach();

/** Feeds the page's reach the pointer and the viewport of the shown canvas. */
export function usePointerReachFeed(): void {
  const stores = useReactFlowStoreApi();

  useEffect(() => {
    let client: XY | null = null;
    // The canvas's place on the page, read with each pointer move: a pan frame then reads no layout.
    let origin: XY = { x: 0, y: 0 };
    const place = () => {
      const [x, y, zoom] = stores.viewportStore.getState().transform;
      if (!client || zoomBand(zoom) !== "far") return pagePointerReach.pointerAt(null);
      pagePointerReach.pointerAt({ x: (client.x - origin.x - x) / zoom, y: (client.y - origin.y - y) / zoom });
    };
    const onPointerMove = (event: PointerEvent) => {
      const box = stores.optionsStore.getState().domNode?.getBoundingClientRect();
      origin = { x: box?.left ?? 0, y: box?.top ?? 0 };
      client = { x: event.clientX, y: event.clientY };
      place();
    };
    window.addEventListener("pointermove", onPointerMove, { passive: true });
    const stopViewport = stores.viewportStore.subscribe((state, previous) => {
      if (state.transform !== previous.transform) place();
    });
    return () => {
      window.removeEventListener("pointermove", onPointerMove);
      stopViewport();
      pagePointerReach.pointerAt(null);
    };
  }, [stores]);
}

const NOT_WATCHING = () => () => {};

/**
 * Whether the pointer is within the area; `area` null (or a new function) stops (or restarts) the
 * watch. Nodes and edges moved without a pointer move are checked with the next pointer move or pan.
 */
export function useNearPointer(key: string, area: (() => Area | null) | null): boolean {
  const subscribe = useCallback((onChange: () => void) => (area ? pagePointerReach.watch(key, area, onChange) : () => {}), [key, area]);
  const near = () => area !== null && pagePointerReach.isNear(key);
  return useSyncExternalStore(area ? subscribe : NOT_WATCHING, near, near);
}
