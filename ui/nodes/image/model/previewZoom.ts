// The full-window image view's zoom and pan.

export const MIN_ZOOM = 1;
export const MAX_ZOOM = 8;

/** Each wheel event multiplies the zoom by e^(−0.0015 × delta), held within 1 to 8. */
export function zoomAfterWheel(zoom: number, deltaY: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom * Math.exp(-0.0015 * deltaY)));
}

export interface Extent {
  width: number;
  height: number;
}

function clampAxis(offset: number, laidOut: number, zoom: number, available: number): number {
  const limit = Math.max(0, (laidOut * zoom - available) / 2);
  return Math.min(limit, Math.max(-limit, offset));
}

/** The pan offset held so that the zoomed image never leaves a gap it could fill. */
export function clampPan(offset: { x: number; y: number }, laidOut: Extent, zoom: number, available: Extent): { x: number; y: number } {
  return { x: clampAxis(offset.x, laidOut.width, zoom, available.width), y: clampAxis(offset.y, laidOut.height, zoom, available.height) };
}
