// Feeds the node detail levels from the canvas component: its pane size, viewport and the nodes'
// absolute positions and sizes; starts afresh for every workflow the view opens.

import { useEffect } from "react";
import { useReactFlowStoreApi, type ReactFlowStoreApi } from "@xyflow/react";
import { pageDetail } from "../pageDetail";
import type { CanvasSnapshot, DetailNode } from "../store/detailScheduler";

function nodesOf(stores: ReactFlowStoreApi): DetailNode[] {
  const nodes: DetailNode[] = [];
  for (const node of stores.nodesStore.getState().nodeLookup.values()) {
    nodes.push({
      id: node.id,
      x: node.internals.positionAbsolute.x,
      y: node.internals.positionAbsolute.y,
      width: node.measured.width ?? node.width ?? 0,
      height: node.measured.height ?? node.height ?? 0,
      hidden: node.hidden === true,
    });
  }
  return nodes;
}

/** The nodes are read when asked for: zoomed far out no node is looked at, on every frame of a pan. */
function snapshotOf(stores: ReactFlowStoreApi): CanvasSnapshot {
  const viewport = stores.viewportStore.getState();
  const [x, y, zoom] = viewport.transform;
  let nodes: DetailNode[] | null = null;
  return {
    paneWidth: viewport.width,
    paneHeight: viewport.height,
    x,
    y,
    zoom,
    get nodes() {
      nodes ??= nodesOf(stores);
      return nodes;
    },
  };
}

/**
 * Follows the canvas once the view is ready. Until then the view holds a far zoom before it places
 * the workflow's opening viewport, which would count as a zoom and hold the first promotions back
 * for a settle, and then covers the canvas until its frames come steadily, which the drawing of
 * node contents nobody sees yet would only delay.
 */
export function DetailLevels({ workflowId, ready }: { workflowId: string; ready: boolean }) {
  const stores = useReactFlowStoreApi();
  useEffect(() => {
    pageDetail.reset();
    if (!ready) return;
    const subscribe = (listener: () => void) => {
      const stopViewport = stores.viewportStore.subscribe(listener);
      const stopNodes = stores.nodesStore.subscribe(listener);
      return () => {
        stopViewport();
        stopNodes();
      };
    };
    const detach = pageDetail.attach({ read: () => snapshotOf(stores), subscribe }, document);
    return () => {
      detach();
      pageDetail.reset();
    };
  }, [stores, workflowId, ready]);
  return null;
}
