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

/** The grid's dots: 1 unit across, every 16 units. */
export const GRID_DOT_SIZE = 1;
export const GRID_DOT_GAP = 16;
/**
 * Below this width on screen a grid dot, drawn in its colour over either theme's pane, changes no
 * pixel (less than half a step of 255): leaving the grid out then looks the same, and far out its
 * pattern of sub-pixel tiles is repainted over the whole pane on every pan frame.
 */
const SMALLEST_SHOWN_DOT_PX = 0.11;

export function gridDotsShow(zoom: number): boolean {
  return GRID_DOT_SIZE * zoom >= SMALLEST_SHOWN_DOT_PX;
}
