// Zoomed far out an edge is drawn as its visible curve alone: the wide transparent stroke that the
// pointer picks it by (one more path per edge, in view on every pan frame) is drawn only while the
// pointer comes near the edge, so clicking, Ctrl-clicking and hovering it work as before.

import { useMemo, useRef } from "react";
import { useFarBand } from "../farBand";
import { useNearPointer } from "../nodes/pagePointerReach";
import { grownUnion, type Area } from "../nodes/pointerReach";

/** The width of the component's picking stroke. */
export const PICKING_WIDTH = 20;

/**
 * The box around a path of absolute coordinates (moves, lines and curves: a curve lies within
 * its control points); null when it names no point.
 */
export function pathBounds(path: string): Area | null {
  const numbers = path.match(/-?\d*\.?\d+(?:e[-+]?\d+)?/gi)?.map(Number) ?? [];
  const points: Area[] = [];
  for (let i = 0; i + 1 < numbers.length; i += 2) {
    const [x, y] = [numbers[i]!, numbers[i + 1]!];
    points.push({ left: x, top: y, right: x, bottom: y });
  }
  return grownUnion(points, 0);
}

/** Where the pointer brings the picking stroke: within half its width of the curve's box. */
export function pickingReach(path: string): Area | null {
  const box = pathBounds(path);
  return box && grownUnion([box], PICKING_WIDTH / 2);
}

/** Whether the edge's picking stroke is drawn: always, except far out while the pointer is not near. */
export function useEdgePicking(id: string, path: string): boolean {
  const far = useFarBand();
  // Worked out when the pointer moves, once per path, not on every move of a dragged node's edge.
  const latest = useRef<{ path: string; reach?: Area | null }>({ path });
  if (latest.current.path !== path) latest.current = { path };
  const area = useMemo(() => (far ? () => (latest.current.reach ??= pickingReach(latest.current.path)) : null), [far]);
  const near = useNearPointer(`edge:${id}`, area);
  return !far || near;
}
