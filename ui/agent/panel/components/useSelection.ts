// The canvas selection as the chat input uses it: the selected nodes in selection order, and
// centring the canvas on a node at its zoom.

import { useMemo } from "react";
import { useReactFlow } from "@xyflow/react";
import { useCanvasStore, type CanvasNode } from "@/canvas";
import { selectedNodesInOrder } from "../wiring/pageChat";

const CENTRE_MS = 300;

export function useSelectedNodes(): CanvasNode[] {
  const nodes = useCanvasStore((state) => state.nodes);
  const order = useCanvasStore((state) => state.selectionOrder);
  return useMemo(() => selectedNodesInOrder(nodes, order), [nodes, order]);
}

export function useCentreOnNode(): (nodeId: string) => void {
  const flow = useReactFlow();
  return (nodeId) => {
    const node = flow.getInternalNode(nodeId);
    if (!node) return;
    const { x, y } = node.internals.positionAbsolute;
    const width = node.measured.width ?? node.width ?? 0;
    const height = node.measured.height ?? node.height ?? 0;
    void flow.setCenter(x + width / 2, y + height / 2, { zoom: flow.getZoom(), duration: CENTRE_MS });
  };
}
