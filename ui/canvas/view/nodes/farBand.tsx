// Whether the canvas is zoomed out into the far band, for every node drawn. The canvas follows the
// viewport once and hands the answer down: a pan frame then runs no check per drawn node, and a
// node entering the view reads it without subscribing to the viewport.

import { createContext, useContext, type ReactNode } from "react";
import { useViewportStore } from "@xyflow/react";
import { zoomBand } from "../model/zoomBands";

const FarBandContext = createContext(false);

/** Hands the far band down to the nodes; inside the canvas component's provider. */
export function FarBandProvider({ children }: { children: ReactNode }) {
  const far = useViewportStore((viewport) => zoomBand(viewport.transform[2]) === "far");
  return <FarBandContext.Provider value={far}>{children}</FarBandContext.Provider>;
}

export function useFarBand(): boolean {
  return useContext(FarBandContext);
}
