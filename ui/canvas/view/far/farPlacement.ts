// The far layer paints a region somewhat larger than the pane and shows it shifted while the view
// pans within that margin, so most pan frames paint nothing at all.

import type { FlowView, XY } from "./farScene";

/** The margin painted beyond each side of the pane, in pane pixels. */
export function marginOf(view: Pick<FlowView, "width" | "height">): XY {
  return { x: Math.ceil(view.width / 4), y: Math.ceil(view.height / 4) };
}

/** The view of the painted region: the pane's view grown by the margin on every side. */
export function regionOf(view: FlowView): FlowView {
  const margin = marginOf(view);
  return { x: view.x + margin.x, y: view.y + margin.y, zoom: view.zoom, width: view.width + 2 * margin.x, height: view.height + 2 * margin.y };
}

/**
 * How far to shift what was painted for `painted` to show `view` (whole pixels), or null when it
 * must be painted again: another zoom or pane size, or a pan beyond the margin.
 */
export function shiftFor(painted: FlowView | null, view: FlowView): XY | null {
  if (!painted || painted.zoom !== view.zoom || painted.width !== view.width || painted.height !== view.height) return null;
  const margin = marginOf(view);
  const x = Math.round(view.x - painted.x);
  const y = Math.round(view.y - painted.y);
  return Math.abs(x) <= margin.x && Math.abs(y) <= margin.y ? { x, y } : null;
}
