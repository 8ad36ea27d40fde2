// What the shown view offers the parts around it (see viewApi.ts), published while it is shown,
// and the agent's request to create a node.

import { useEffect, type RefObject } from "react";
import { useReactFlow } from "@xyflow/react";
import type { NodeType } from "@/nodes/kinds";
import { buildNewNode } from "../model/newNode";
import { fanOutOffset, topLeftCentredOn } from "../model/placement";
import { isTextKind, type CanvasNode, type MediaRef, type NodeData, type XY } from "../model/types";
import { canvasStore } from "../store/canvasStore";
import { startPageAutosave } from "../wiring";
import { publishCanvasView, type CanvasViewApi, type MediaNodeKind, type ScreenPoint } from "./viewApi";
import { canvasViewSettings } from "./wiring/viewSettings";

export const CREATE_NODE_EVENT = "agent:create-node-at-center";

export interface CreateNodeRequest {
  type?: string;
  textKind?: string;
  clientX?: number;
  clientY?: number;
}

const NODE_TYPES: readonly string[] = ["text", "image", "video", "audio", "group"];

let lastPointer: ScreenPoint | null = null;

function notePointer(event: MouseEvent): void {
  lastPointer = { x: event.clientX, y: event.clientY };
}

const isCoordinate = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** Builds the api over the canvas component of the surrounding provider. */
export function useCanvasViewApi(workflowId: string, canvasRef: RefObject<HTMLElement | null>): void {
  const flow = useReactFlow();

  useEffect(() => {
    const screenToCanvas = (point: ScreenPoint): XY => flow.screenToFlowPosition(point, { snapToGrid: false });
    const topLeftAtScreenPoint = (type: string, point: ScreenPoint): XY =>
      topLeftCentredOn(type, screenToCanvas(point), canvasViewSettings.getState().snapEnabled);

    const makeNode = (type: NodeType, position: XY, extra?: Partial<NodeData>): CanvasNode => {
      const node = buildNewNode(type, position, extra, canvasStore.getState().nodes);
      canvasStore.getState().addNode(node);
      return node;
    };

    const canvasCentre = (): ScreenPoint => {
      const rect = canvasRef.current?.getBoundingClientRect();
      return rect ? { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 } : { x: 0, y: 0 };
    };

    const handleSidebarAddNode = (type: NodeType, extra?: Partial<NodeData>): CanvasNode => {
      const centred = topLeftAtScreenPoint(type, canvasCentre());
      const offset = fanOutOffset(canvasStore.getState().nodes.length);
      return makeNode(type, { x: centred.x + offset, y: centred.y + offset }, extra);
    };

    const insertMediaNode = (kind: MediaNodeKind, media: MediaRef, label?: string, point?: Partial<ScreenPoint>) => {
      const extra: Partial<NodeData> = { [kind]: media };
      if (label && label.trim() !== "") extra.label = label;
      if (point && isCoordinate(point.x) && isCoordinate(point.y)) {
        return makeNode(kind, topLeftAtScreenPoint(kind, { x: point.x, y: point.y }), extra);
      }
      return handleSidebarAddNode(kind, extra);
    };

    const api: CanvasViewApi = {
      workflowId,
      screenToCanvas,
      topLeftAtScreenPoint,
      makeNode,
      handleSidebarAddNode,
      insertMediaNode,
      lastPointer: () => lastPointer,
      canvasElement: () => canvasRef.current,
      flushSave: () => startPageAutosave().flushSaveAsync(),
    };

    const onCreateNode = (event: Event) => {
      const request = (event as CustomEvent<CreateNodeRequest | undefined>).detail;
      const type = request?.type;
      if (typeof type !== "string" || !NODE_TYPES.includes(type)) return;
      const extra = type === "text" && isTextKind(request?.textKind) ? { kind: request.textKind } : undefined;
      if (isCoordinate(request?.clientX) && isCoordinate(request?.clientY)) {
        makeNode(type as NodeType, topLeftAtScreenPoint(type, { x: request.clientX, y: request.clientY }), extra);
      } else {
        handleSidebarAddNode(type as NodeType, extra);
      }
    };

    window.addEventListener("mousemove", notePointer, { passive: true });
    window.addEventListener(CREATE_NODE_EVENT, onCreateNode);
    publishCanvasView(api);
    return () => {
      window.removeEventListener("mousemove", notePointer);
      window.removeEventListener(CREATE_NODE_EVENT, onCreateNode);
      publishCanvasView(null);
    };
  }, [workflowId, flow, canvasRef]);
}
