// Resizing a node from its bottom-right corner: the size follows the pointer (in canvas units) at
// once and is stored as one undo step when the drag ends, a group member where the canvas then
// draws it; a cancelled drag stores nothing.

import { useMemo } from "react";
import { canvasStore, resizeNode } from "@/canvas";
import { pointerDragHandler } from "@/widgets";

export const MIN_TEXT_NODE_SIZE = { width: 60, height: 40 };

export function useNodeResize(nodeId: string, zoom: () => number) {
  return useMemo(() => {
    let start = { x: 0, y: 0, width: 0, height: 0 };
    let latest = { width: 0, height: 0 };
    const sizeNow = () => {
      const data = canvasStore.getState().nodes.find((node) => node.id === nodeId)?.data ?? {};
      return { width: Number(data.width) || 437, height: Number(data.height) || 169 };
    };
    return pointerDragHandler({
      start(event) {
        const size = sizeNow();
        start = { x: event.clientX, y: event.clientY, ...size };
        latest = size;
      },
      move(event) {
        const scale = zoom() || 1;
        latest = {
          width: Math.max(MIN_TEXT_NODE_SIZE.width, start.width + (event.clientX - start.x) / scale),
          height: Math.max(MIN_TEXT_NODE_SIZE.height, start.height + (event.clientY - start.y) / scale),
        };
        canvasStore.getState().setDataUntracked(nodeId, latest);
      },
      end(_event, cancelled) {
        // Back to where the drag began, so the stored change is one step from there.
        canvasStore.getState().setDataUntracked(nodeId, { width: start.width, height: start.height });
        if (!cancelled && (latest.width !== start.width || latest.height !== start.height)) resizeNode(canvasStore, nodeId, latest);
      },
    });
  }, [nodeId, zoom]);
}
