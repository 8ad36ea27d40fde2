/** The zoom as node styles read it: a coarse band and a clamped scale. */

export type ZoomBand = "far" | "mid" | "near";

export function zoomBand(zoom: number): ZoomBand {
  if (zoom <= 0.3) return "far";
  if (zoom <= 0.5) return "mid";
  return "near";
}

/** The zoom kept within 0.4..2, or 1 when it is not a usable zoom. */
export function styleZoom(zoom: number): number {
  if (!Number.isFinite(zoom) || zoom <= 0) return 1;
  return Math.min(2, Math.max(0.4, zoom));
}

/** Edge highlights cost too much, and show too little, in the far band. */
export function showsEdgeHighlight(zoom: number): boolean {
  return zoomBand(zoom) !== "far";
}
