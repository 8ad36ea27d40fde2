// A node's references, live with the canvas.

import { useMemo } from "react";
import { useCanvasStore } from "@/canvas";
import type { ReferenceLimits } from "../model/limits";
import { nodeReferences } from "../model/nodeReferences";
import type { Reference, ReferencePanel } from "../model/references";

export function useNodeReferences(nodeId: string, panel: ReferencePanel, limits: ReferenceLimits = {}): Reference[] {
  const nodes = useCanvasStore((state) => state.nodes);
  const edges = useCanvasStore((state) => state.edges);
  const { images, videos, audios } = limits;
  return useMemo(
    () => nodeReferences({ nodes, edges }, nodeId, panel, { images, videos, audios }),
    [nodes, edges, nodeId, panel, images, videos, audios],
  );
}
