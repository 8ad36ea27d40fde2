// Whether a node draws its far body: in the far zoom band, for a kind that has one. A node the
// pointer has entered, or the only selected node, draws its full body there too, so that its menu,
// editing and panel keep working; it stays so while it is drawn.

import { useCallback, useState } from "react";
import { useViewportStore } from "@xyflow/react";
import { useCanvasStore } from "../../components/useCanvasStore";
import { zoomBand } from "../model/zoomBands";

export interface FarDrawing {
  far: boolean;
  /** Switches the node to its full body; absent when it draws that already. */
  wake?: () => void;
}

export function useFarDrawing(id: string, hasFarBody: boolean): FarDrawing {
  const farBand = useViewportStore((viewport) => hasFarBody && zoomBand(viewport.transform[2]) === "far");
  const onlySelected = useCanvasStore((state) => hasFarBody && state.selectionOrder.length === 1 && state.selectionOrder[0] === id);
  const [woken, setWoken] = useState(false);
  const wake = useCallback(() => setWoken(true), []);
  const far = farBand && !woken && !onlySelected;
  return far ? { far, wake } : { far };
}
