/** The canvas viewport: its limits and the saved form of one workflow's viewport. */

export interface Viewport {
  x: number;
  y: number;
  zoom: number;
}

export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 8;
export const INITIAL_VIEWPORT: Viewport = { x: 0, y: 0, zoom: MIN_ZOOM };
/** A workflow opened without a saved viewport shows all its nodes at this zoom. */
export const FIT_VIEW_OPTIONS = { padding: 0.3, minZoom: 0.8, maxZoom: 0.8 } as const;

const isFiniteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** A stored viewport counts when it holds three finite numbers and a positive zoom; its zoom is clamped. */
export function parseSavedViewport(value: unknown): Viewport | null {
  if (typeof value !== "object" || value === null) return null;
  const { x, y, zoom } = value as Record<string, unknown>;
  if (!isFiniteNumber(x) || !isFiniteNumber(y) || !isFiniteNumber(zoom) || zoom <= 0) return null;
  return { x, y, zoom: Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom)) };
}

export function sameViewport(a: Viewport | null, b: Viewport | null): boolean {
  return a === b || (a !== null && b !== null && a.x === b.x && a.y === b.y && a.zoom === b.zoom);
}
