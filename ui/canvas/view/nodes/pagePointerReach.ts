// The page's one pointer reach, fed while the canvas is shown: the pointer counts only in the far
// zoom band (nearer in, what it brings is always drawn), and a connection being drawn reaches
// everywhere.

import { useCallback, useEffect, useSyncExternalStore } from "react";
import { useReactFlowStoreApi, type ReactFlowStoreApi } from "@xyflow/react";
import type { XY } from "../../model/types";
import { zoomBand } from "../model/zoomBands";
import { createPointerReach, type Area } from "./pointerReach";

export const pagePointerReach = createPointerReach();

type ConnectionState = ReturnType<ReactFlowStoreApi["connectionStore"]["getState"]>;

const connecting = (state: ConnectionState): boolean => state.connection.inProgress || state.connectionClickStartHandle !== null;

/** Feeds the page's reach the pointer, the viewport and the connection of the shown canvas. */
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
    pagePointerReach.reachEverywhere(connecting(stores.connectionStore.getState()));
    const stopConnection = stores.connectionStore.subscribe((state) => pagePointerReach.reachEverywhere(connecting(state)));
    return () => {
      window.removeEventListener("pointermove", onPointerMove);
      stopViewport();
      stopConnection();
      pagePointerReach.pointerAt(null);
      pagePointerReach.reachEverywhere(false);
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
