// Where a node's generation panel goes on the canvas: under its node, else above it, else beside it,
// on the first side where it shows whole, clear of the canvas's own tools (the rail over its left
// edge; the controls in its bottom-right corner and the minimap over them). Where no side has the
// room it stays on the roomier of below and above, cut by the canvas's edge rather than laid over
// its node and the node's controls; only a node whose own edge is out of view lets it in over the
// part still shown.

export interface Edges {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface PanelSurroundings {
  /** The canvas's box. */
  canvas: Edges;
  /** The node as drawn, its title included. */
  node: Edges;
  /** Where the panel hangs under its node when nothing moves it. */
  natural: { left: number; top: number };
  /** The left rail, when drawn. */
  rail: Edges | null;
  /** The tools drawn in the canvas's bottom-right corner: the controls, and the minimap over them when shown. */
  corner: readonly Edges[];
}

/** The room kept between the panel and the canvas's right and bottom edges, its tools and its node's sides. */
export const PANEL_EDGE_GAP = 10;
/** Above its node the panel leaves this much over the node's title for the selection toolbar. */
export const TOOLBAR_ROOM = 44;

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, high));

export function placePanel(size: { width: number; height: number }, { canvas, node, natural, rail, corner }: PanelSurroundings): { left: number; top: number } {
  const { width, height } = size;
  const gap = PANEL_EDGE_GAP;
  const inner = { left: Math.max(canvas.left, rail ? rail.right + gap : canvas.left), top: canvas.top, right: canvas.right - gap, bottom: canvas.bottom - gap };
  const insideX = (left: number) => clamp(left, inner.left, inner.right - width);
  // The corner's tools take the bottom of the canvas, up to the highest of them, wherever the panel
  // would reach over them.
  const bottomAt = (left: number) =>
    corner.reduce((bottom, tool) => (left < tool.right && left + width > tool.left ? Math.min(bottom, tool.top - gap) : bottom), inner.bottom);
  const fits = ({ left, top }: { left: number; top: number }) =>
    left >= inner.left && left + width <= inner.right && top >= inner.top && top + height <= bottomAt(left);
  const besideTop = (left: number) => clamp(node.top, inner.top, bottomAt(left) - height);

  const belowLeft = insideX(natural.left);
  const below = { left: belowLeft, top: natural.top };
  const above = { left: belowLeft, top: node.top - TOOLBAR_ROOM - gap - height };
  const rightLeft = node.right + gap;
  const leftLeft = node.left - gap - width;
  const candidates = [below, above, { left: rightLeft, top: besideTop(rightLeft) }, { left: leftLeft, top: besideTop(leftLeft) }];
  const whole = candidates.find(fits);
  if (whole) return whole;

  const roomBelow = bottomAt(belowLeft) - natural.top;
  const roomAbove = node.top - TOOLBAR_ROOM - gap - inner.top;
  if (roomBelow >= roomAbove) {
    const nodeEdgeShown = node.bottom <= bottomAt(belowLeft);
    return { left: belowLeft, top: nodeEdgeShown ? natural.top : Math.min(natural.top, bottomAt(belowLeft) - height) };
  }
  const nodeEdgeShown = node.top - TOOLBAR_ROOM >= inner.top;
  return { left: belowLeft, top: nodeEdgeShown ? above.top : Math.max(above.top, inner.top) };
}
