// Where a preview popup stands: centred over its anchor, kept inside the window.

const MARGIN = 8;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Placement {
  /** The popup's horizontal centre. */
  centreX: number;
  /** The popup's bottom edge. */
  bottom: number;
}

export function previewPlacement(anchor: Box, popup: { width: number }, window: { width: number; height: number }): Placement {
  const inset = Math.max(MARGIN, popup.width / 2);
  const wanted = anchor.left + anchor.width / 2;
  const centreX = Math.min(Math.max(wanted, inset), Math.max(inset, window.width - inset));
  return { centreX, bottom: Math.min(anchor.top - MARGIN, window.height - MARGIN) };
}
