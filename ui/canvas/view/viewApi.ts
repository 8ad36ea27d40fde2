// What the shown canvas view offers the parts of the canvas around it (paste, import, asset
// library, toolbar): placing nodes and reading the viewport. One canvas view exists per window at
// most; it publishes itself here while it is shown, so those parts need no React context.

import type { NodeType } from "@/nodes/kinds";
import type { CanvasNode, MediaRef, NodeData, XY } from "../model/types";

/** A point in the window's client coordinates. */
export interface ScreenPoint {
  x: number;
  y: number;
}

export type MediaNodeKind = "image" | "video" | "audio";

export interface CanvasViewApi {
  readonly workflowId: string;
  /** The canvas point under a client point, without snapping. */
  screenToCanvas(point: ScreenPoint): XY;
  /** Where a new node of the type goes so that it is centred on the point (snapped when snapping is on). */
  topLeftAtScreenPoint(type: string, point: ScreenPoint): XY;
  /** Adds a node (one undo step unless a compound edit is open) and answers it. */
  makeNode(type: NodeType, position: XY, extra?: Partial<NodeData>): CanvasNode;
  /** Adds a node near the canvas centre, fanning out repeated additions. */
  handleSidebarAddNode(type: NodeType, extra?: Partial<NodeData>): CanvasNode;
  /** A media node showing a stored file, at the point when both coordinates are given. */
  insertMediaNode(kind: MediaNodeKind, media: MediaRef, label?: string, point?: Partial<ScreenPoint>): CanvasNode;
  /** Client coordinates of the latest mouse move in the window, or null before any. */
  lastPointer(): ScreenPoint | null;
  /** The element the canvas is drawn in. */
  canvasElement(): HTMLElement | null;
  /** Saves the shown canvas now. */
  flushSave(): Promise<void>;
}

let current: CanvasViewApi | null = null;
const listeners = new Set<(view: CanvasViewApi | null) => void>();

/** The canvas view shown in this window, or null. */
export function currentCanvasView(): CanvasViewApi | null {
  return current;
}

/** Called by the canvas view when it is shown (its api) and when it goes (null). */
export function publishCanvasView(view: CanvasViewApi | null): void {
  current = view;
  for (const listener of [...listeners]) listener(view);
}

export function subscribeCanvasView(listener: (view: CanvasViewApi | null) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
