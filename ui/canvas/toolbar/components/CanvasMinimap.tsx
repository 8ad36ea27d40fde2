// The minimap: a click on a node centres the canvas on that node, a click elsewhere on that
// point; the zoom stays.

import { MiniMap, useReactFlow, type Node, type XYPosition } from "@xyflow/react";
import type { MouseEvent } from "react";
import { useStore } from "zustand";
import { canvasViewSettings } from "../../view/wiring/viewSettings";
import "./toolbar.css";

const CENTRE_DURATION_MS = 300;

export function CanvasMinimap() {
  const shown = useStore(canvasViewSettings, (settings) => settings.showMinimap);
  const flow = useReactFlow();
  if (!shown) return null;

  const centreOn = (point: XYPosition) => void flow.setCenter(point.x, point.y, { zoom: flow.getZoom(), duration: CENTRE_DURATION_MS });

  const onNodeClick = (_event: MouseEvent, node: Node) => {
    // The internal node carries the position through its parent groups.
    const internal = flow.getInternalNode(node.id);
    if (!internal) return;
    const { x, y } = internal.internals.positionAbsolute;
    const width = internal.measured.width ?? internal.width ?? 0;
    const height = internal.measured.height ?? internal.height ?? 0;
    centreOn({ x: x + width / 2, y: y + height / 2 });
  };

  const onClick = (event: MouseEvent, point: XYPosition) => {
    // A node's click reaches the map too; the node has been handled.
    if ((event.target as Element).classList.contains("react-flow__minimap-node")) return;
    centreOn(point);
  };

  return (
    <MiniMap
      className="canvas-minimap"
      pannable
      zoomable
      nodeColor="#9ca0a8"
      nodeStrokeColor="var(--canvas-tool-border)"
      maskColor="rgba(0, 0, 0, 0.08)"
      bgColor="#272727"
      style={{ borderRadius: 12, overflow: "hidden" }}
      onNodeClick={onNodeClick}
      onClick={onClick}
    />
  );
}
