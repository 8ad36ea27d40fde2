// Zoomed far out, one canvas under the component's elements paints every node frame and edge in
// view; the component's own node frames and edges are left unpainted there (canvasView.css) but
// stay for the pointer, so clicks, menus, dragging and connecting work as before. A node the
// component draws in full shows over it. A pan within the painted margin only shifts the canvas;
// a change of the nodes, the edges or the zoom paints it again, at most once a frame.

import { useEffect, useRef } from "react";
import { useReactFlowStoreApi, useViewportStore, type ReactFlowStoreApi } from "@xyflow/react";
import { zoomBand } from "../model/zoomBands";
import { pageDrawnInFull } from "./drawnInFull";
import { readFarColours } from "./farColours";
import { marginOf, regionOf, shiftFor } from "./farPlacement";
import { isNodeDragActive, subscribeNodeDrag } from "./nodeDrag";
import { farScene, type FlowView } from "./farScene";
import { paintFarScene, type FarColours } from "./paintFarScene";
import { paintedNodesChanged, paintedNodesOf, sceneEdgeOf, sceneNodesOf, type PaintedNodes } from "./sceneOfFlow";

export function useFarBand(): boolean {
  return useViewportStore((viewport) => zoomBand(viewport.transform[2]) === "far");
}

/** The nodes the component draws rather than this layer, as of now. */
function drawnByComponent(stores: ReactFlowStoreApi): (id: string) => boolean {
  if (!isNodeDragActive()) return pageDrawnInFull.has;
  const { nodeLookup } = stores.nodesStore.getState();
  return (id) => pageDrawnInFull.has(id) || nodeLookup.get(id)?.selected === true;
}

function currentView(stores: ReactFlowStoreApi): FlowView {
  const { transform, width, height } = stores.viewportStore.getState();
  return { x: transform[0], y: transform[1], zoom: transform[2], width, height };
}

/** Paints into `canvas` from the component's stores until stopped. */
function startPainting(canvas: HTMLCanvasElement, ctx: CanvasRenderingContext2D, stores: ReactFlowStoreApi, colours: FarColours): () => void {
  let painted: FlowView | null = null;
  let paintedNodes: PaintedNodes = new Map();
  let paintedEdges: unknown = null;
  let contentChanged = true;
  let queued = false;
  let paintedThisFrame = false;
  let live = true;

  const paint = () => {
    queued = false;
    if (!live) return;
    const view = currentView(stores);
    const region = regionOf(view);
    const margin = marginOf(view);
    const pixelRatio = window.devicePixelRatio || 1;
    const pixelWidth = Math.round(region.width * pixelRatio);
    const pixelHeight = Math.round(region.height * pixelRatio);
    if (canvas.width !== pixelWidth || canvas.height !== pixelHeight) {
      canvas.width = pixelWidth;
      canvas.height = pixelHeight;
      Object.assign(canvas.style, { left: `${-margin.x}px`, top: `${-margin.y}px`, width: `${region.width}px`, height: `${region.height}px` });
    }
    const { nodeLookup } = stores.nodesStore.getState();
    const { edges } = stores.edgesStore.getState();
    const w = window as any;
    const t0 = performance.now();
    const inFull = drawnByComponent(stores);
    const scene = farScene(sceneNodesOf(nodeLookup), edges.map(sceneEdgeOf), region, inFull);
    const t1 = performance.now();
    if (!w.__farSkip) paintFarScene(ctx, scene, region, colours, pixelRatio);
    const t2 = performance.now();
    w.__farStats ??= { n: 0, scene: 0, paint: 0, max: 0, frames: scene.over.length };
    w.__farStats.n++; w.__farStats.scene += t1 - t0; w.__farStats.paint += t2 - t1; w.__farStats.max = Math.max(w.__farStats.max, t2 - t0);
    canvas.style.transform = "";
    painted = view;
    paintedNodes = paintedNodesOf(nodeLookup, inFull);
    paintedEdges = edges;
    contentChanged = false;
    paintedThisFrame = true;
    requestAnimationFrame(() => (paintedThisFrame = false));
  };
  // The stores change several times for one input: paint once that input's work is done, and a
  // second change within the same frame in the next one.
  const schedule = () => {
    if (queued) return;
    queued = true;
    if (paintedThisFrame) requestAnimationFrame(paint);
    else queueMicrotask(paint);
  };
  const onViewport = () => {
    if (queued || contentChanged) return;
    const shift = shiftFor(painted, currentView(stores));
    if (shift) canvas.style.transform = `translate(${shift.x}px, ${shift.y}px)`;
    else schedule();
  };
  const onContent = () => {
    // Neither what the component measures of a node drawn anew nor a node it draws in full moving counts.
    const unchanged =
      stores.edgesStore.getState().edges === paintedEdges &&
      !paintedNodesChanged(paintedNodes, stores.nodesStore.getState().nodeLookup, drawnByComponent(stores));
    if (unchanged) return;
    contentChanged = true;
    schedule();
  };
  const onDrawnInFull = () => {
    contentChanged = true;
    schedule();
  };
  const unsubscribe = [
    stores.viewportStore.subscribe(onViewport),
    stores.nodesStore.subscribe(onContent),
    stores.edgesStore.subscribe(onContent),
    pageDrawnInFull.subscribe(onDrawnInFull),
    subscribeNodeDrag(onDrawnInFull),
  ];
  paint();
  return () => {
    live = false;
    unsubscribe.forEach((stop) => stop());
  };
}

export function FarLayer() {
  const far = useFarBand();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const stores = useReactFlowStoreApi();

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext("2d");
    if (!far || !canvas || !ctx) return;
    return startPainting(canvas, ctx, stores, readFarColours(canvas.parentElement ?? document.body));
  }, [far, stores]);

  return far ? <canvas ref={canvasRef} className="canvas-far-layer" aria-hidden="true" /> : null;
}
