// The canvas's box, for the popups of a node: the canvas cuts what crosses its edges, and its own
// tools are drawn over it.

import { useOptionsStore } from "@xyflow/react";
import { useCallback } from "react";
import { canvasPopupBounds } from "@/canvas";
import { windowArea, type Edges, type PopupArea } from "@/widgets";

/** Hook: the canvas's box, read when asked; null while the canvas is not drawn. */
export function useCanvasArea(): () => Edges | null {
  const canvasElement = useOptionsStore((state) => state.domNode);
  return useCallback(() => canvasElement?.getBoundingClientRect() ?? null, [canvasElement]);
}

/**
 * Hook: where a node's popups keep inside: on the canvas, its box clear of its corner tools; off it
 * (a panel moved into a full-window dialog) the window. Null while the canvas is not drawn.
 */
export function useCanvasPopupArea(): PopupArea {
  const canvasElement = useOptionsStore((state) => state.domNode);
  return useCallback(
    (popup) => {
      if (!canvasElement) return null;
      return canvasElement.contains(popup) ? canvasPopupBounds(canvasElement) : windowArea(popup);
    },
    [canvasElement],
  );
}
