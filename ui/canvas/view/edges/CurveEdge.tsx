// An edge as a curve; while one of its nodes is selected (and the canvas is not zoomed far out) a
// glowing dash runs along it toward the target. Far out its picking stroke comes only when needed.

import { memo } from "react";
import { BaseEdge, getBezierPath, type EdgeProps } from "@xyflow/react";
import { PICKING_WIDTH, useEdgePicking } from "./edgePicking";

export interface CurveEdgeData extends Record<string, unknown> {
  highlighted?: boolean;
}

function CurveEdgeView({ id, sourceX, sourceY, targetX, targetY, sourcePosition, targetPosition, data }: EdgeProps) {
  const [path] = getBezierPath({ sourceX, sourceY, sourcePosition, targetX, targetY, targetPosition });
  const picking = useEdgePicking(id, path);
  const highlighted = (data as CurveEdgeData | undefined)?.highlighted === true;
  const gradientId = `canvas-edge-glow-${id}`;
  return (
    <>
      <BaseEdge id={id} path={path} className="canvas-edge" interactionWidth={picking ? PICKING_WIDTH : 0} />
      {highlighted && (
        <g className="canvas-edge__highlight" aria-hidden="true">
          <defs>
            <linearGradient id={gradientId} gradientUnits="userSpaceOnUse" x1={sourceX} y1={sourceY} x2={targetX} y2={targetY}>
              <stop offset="0%" stopColor="rgba(100, 180, 255, 0)" />
              <stop offset="100%" stopColor="rgba(100, 180, 255, 0.9)" />
            </linearGradient>
          </defs>
          <path d={path} className="canvas-edge__glow canvas-edge__glow--wide" stroke={`url(#${gradientId})`} />
          <path d={path} className="canvas-edge__glow canvas-edge__glow--narrow" stroke={`url(#${gradientId})`} />
          <path d={path} className="canvas-edge__flow" stroke={`url(#${gradientId})`} />
        </g>
      )}
    </>
  );
}

export const CurveEdge = memo(CurveEdgeView);

export const canvasEdgeTypes = { animated: CurveEdge };
