// Zoomed far out, the canvas component's viewport element is moved as a compositing layer of its
// own that only ever translates, by whole pixels; its children take the scale and what is left of
// the translation. A pan then moves that layer and paints only what comes into it, where a
// transform that scales on the viewport element has every drawn node and edge painted again each
// frame (and a layer that scales is painted at full size, a hundred times the area at zoom 0.1).
// Zoomed in, the viewport carries the component's own transform, as before.

import type { Transform, ViewportStore } from "@xyflow/react";
import type { StoreApi } from "zustand";
import type { LiveDragState } from "../store/liveDrag";
import { zoomBand } from "./model/zoomBands";

/** On the viewport element while its transform is split (canvasView.css). */
export const FAR_LAYER_CLASS = "is-far-layer";
/**
 * Also on it while a drag moves nodes inside it on every frame: the viewport is then no layer of
 * its own, since repainting those moves costs more inside a layer than in the page's own.
 */
export const FAR_LAYER_DRAG_CLASS = "is-far-layer-dragging";

/** WebKit places boxes in 1/64 px: a finer rest of the translation changes no pixel. */
const PLACEMENT_STEPS_PER_PX = 64;

export interface ViewportTransforms {
  /** The viewport element's transform. */
  viewport: string;
  /** Each child's transform; empty while the viewport carries the whole transform. */
  content: string;
}

/** The component's own transform of the viewport element. */
export const componentTransform = ([x, y, zoom]: Transform): string => `translate(${x}px,${y}px) scale(${zoom})`;

const px = (value: number): string => `${value}px`;

/**
 * The transforms of the viewport and of its children for a viewport transform. Far out, the whole
 * pixels of the translation go to the viewport; the rest, rounded to a placement step, goes with
 * the scale to the children, so a pan by whole pixels leaves the children's transform as it was.
 */
export function viewportTransforms(transform: Transform): ViewportTransforms {
  const [x, y, zoom] = transform;
  if (zoomBand(zoom) !== "far") return { viewport: componentTransform(transform), content: "" };
  const wholeX = Math.round(x);
  const wholeY = Math.round(y);
  const restX = Math.round((x - wholeX) * PLACEMENT_STEPS_PER_PX) / PLACEMENT_STEPS_PER_PX;
  const restY = Math.round((y - wholeY) * PLACEMENT_STEPS_PER_PX) / PLACEMENT_STEPS_PER_PX;
  const rest = restX || restY ? `translate(${px(restX)},${px(restY)}) ` : "";
  return { viewport: `translate(${px(wholeX)},${px(wholeY)})`, content: `${rest}scale(${zoom})` };
}

const sameTransform = (a: Transform, b: Transform): boolean => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

/**
 * Keeps the viewport element and its children on the transforms above while attached; answers the
 * detach, which gives the viewport the component's own transform back. It must be attached after
 * the component has subscribed its own writer, since it rewrites what that writer has just written
 * in the same notification.
 */
export function attachFarLayer(viewportStore: StoreApi<ViewportStore>, viewport: HTMLElement, drag: StoreApi<LiveDragState>): () => void {
  let seen: Transform | null = null;
  let content = "";
  const setContent = (elements: Iterable<Node>) => {
    for (const element of elements) if (element instanceof HTMLElement || element instanceof SVGElement) element.style.transform = content;
  };

  const apply = () => {
    const { transform } = viewportStore.getState();
    // The component writes the viewport only when the transform changed: then this writes after it.
    if (seen && sameTransform(seen, transform)) return;
    seen = transform;
    const next = viewportTransforms(transform);
    const far = next.content !== "";
    if (far) viewport.style.transform = next.viewport;
    if (next.content !== content) {
      content = next.content;
      setContent(viewport.children);
    }
    viewport.classList.toggle(FAR_LAYER_CLASS, far);
  };

  // A child the component mounts later (the line of a connection being drawn) is placed the same.
  const mounts = new MutationObserver((records) => {
    for (const record of records) setContent(record.addedNodes);
  });
  mounts.observe(viewport, { childList: true });
  apply();
  const unsubscribe = viewportStore.subscribe(apply);
  const showDrag = () => viewport.classList.toggle(FAR_LAYER_DRAG_CLASS, drag.getState().positions.size > 0);
  showDrag();
  const unsubscribeDrag = drag.subscribe(showDrag);

  return () => {
    unsubscribe();
    unsubscribeDrag();
    mounts.disconnect();
    viewport.classList.remove(FAR_LAYER_DRAG_CLASS);
    content = "";
    setContent(viewport.children);
    viewport.classList.remove(FAR_LAYER_CLASS);
    viewport.style.transform = componentTransform(viewportStore.getState().transform);
  };
}
