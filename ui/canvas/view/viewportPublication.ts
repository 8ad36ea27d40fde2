// The shown canvas's viewport and size, for placing nodes from outside the view (the agent); null
// while no canvas is shown.

import { createStore } from "zustand/vanilla";

export interface PublishedViewport {
  x: number;
  y: number;
  zoom: number;
  width: number;
  height: number;
}

export const publishedViewport = createStore<PublishedViewport | null>()(() => null);

export function publishViewport(next: PublishedViewport | null): void {
  const current = publishedViewport.getState();
  if (
    current !== null &&
    next !== null &&
    current.x === next.x &&
    current.y === next.y &&
    current.zoom === next.zoom &&
    current.width === next.width &&
    current.height === next.height
  ) {
    return;
  }
  publishedViewport.setState(next, true);
}
