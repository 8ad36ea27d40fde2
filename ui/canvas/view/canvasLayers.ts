// Parts drawn inside the canvas component that other areas bring (e.g. the node detail levels), so
// the canvas itself imports none of them.

import type { ComponentType } from "react";

export interface CanvasLayerProps {
  workflowId: string;
  /**
   * A column at the right of the canvas area, empty and narrow as nothing until a layer draws into
   * it: the canvas, with its controls and minimap, ends where it begins. Null until it exists.
   */
  sideColumn: HTMLElement | null;
  /** The view is ready (its loading cover gone): the workflow's nodes drawn at their opening viewport. */
  ready: boolean;
}

const layers = new Set<ComponentType<CanvasLayerProps>>();

/** Registered before the page draws; a canvas view shows the layers present when it draws. */
export function registerCanvasLayer(layer: ComponentType<CanvasLayerProps>): () => void {
  layers.add(layer);
  return () => layers.delete(layer);
}

export function canvasLayers(): ComponentType<CanvasLayerProps>[] {
  return [...layers];
}
