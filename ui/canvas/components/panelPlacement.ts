/** Where the history panel stands next to the button that opened it. */

export interface AnchorRect {
  top: number;
  left: number;
  right: number;
}

export interface PanelSize {
  width: number;
  height: number;
}

const GAP = 8;
const ALIGN_LIFT = 4;

/** Beside the anchor's right side, or its left when the window is too narrow; always inside the window. */
export function placeHistoryPanel(
  anchor: AnchorRect,
  panel: PanelSize,
  viewport: PanelSize,
): { top: number; left: number } {
  let top = anchor.top - ALIGN_LIFT;
  if (top + panel.height > viewport.height - GAP) top = viewport.height - GAP - panel.height;
  top = Math.max(GAP, top);
  let left = anchor.right + GAP;
  if (left + panel.width > viewport.width - GAP) left = anchor.left - panel.width - GAP;
  left = Math.max(GAP, left);
  return { top, left };
}
