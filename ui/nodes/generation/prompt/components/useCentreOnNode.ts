// Centres the canvas on a node, keeping the zoom.

import { useCallback } from "react";
import { useReactFlow } from "@xyflow/react";
import type { ReferencePanel } from "../model/references";

const CENTRE_DURATION_MS = 300;
/** The size a node without a measured size counts as, per panel. */
const FALLBACK_SIZE: Readonly<Record<ReferencePanel, { width: number; height: number }>> = {
  image: { width: 480, height: 200 },
  video: { width: 416, height: 180 },
};

export function useCentreOnNode(panel: ReferencePanel): (nodeId: string) => void {
  const flow = useReactFlow();
  return useCallback(
    (nodeId: string) => {
      const internal = flow.getInternalNode(nodeId);
      if (!internal) return;
      const { x, y } = internal.internals.positionAbsolute;
      const fallback = FALLBACK_SIZE[panel];
      const width = internal.measured.width || internal.width || fallback.width;
      const height = internal.measured.height || internal.height || fallback.height;
      void flow.setCenter(x + width / 2, y + height / 2, { zoom: flow.getZoom(), duration: CENTRE_DURATION_MS });
    },
    [flow, panel],
  );
}
