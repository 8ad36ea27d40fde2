// The canvas's box, for the popups of a node: the canvas cuts what crosses its edges.

import { useOptionsStore } from "@xyflow/react";
import { useCallback } from "react";
import type { Edges } from "@/widgets";

/** Hook: the area a node's popups keep inside, read when asked; null while the canvas is not drawn. */
export function useCanvasArea(): () => Edges | null {
  const canvasElement = useOptionsStore((state) => state.domNode);
  return useCallback(() => canvasElement?.getBoundingClientRect() ?? null, [canvasElement]);
}
