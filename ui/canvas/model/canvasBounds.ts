/**
 * The room a canvas has: how far from the origin a node may stand and how large it may be, in canvas
 * units. Far past any canvas a user makes; beyond it the view's arithmetic loses its places (a view
 * fitted to a node 1e308 wide stands at no finite place) and the web view's layout, exact to whole
 * pixels only up to about 33 million, no longer draws what is stored.
 */
export const CANVAS_LIMIT = 10_000_000;

/** A coordinate within the canvas; not NaN, not infinite. */
export function isUsableCoordinate(value: unknown): value is number {
  return typeof value === "number" && Math.abs(value) <= CANVAS_LIMIT;
}

/** A width or height a node can be drawn at. */
export function isUsableSize(value: unknown): value is number {
  return typeof value === "number" && value > 0 && value <= CANVAS_LIMIT;
}
