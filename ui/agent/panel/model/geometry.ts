// Where the floating panel may sit and how large it and the docked column may be, in window pixels.

export interface Size {
  width: number;
  height: number;
}

export interface Position {
  left: number;
  top: number;
}

export const MIN_PANEL: Size = { width: 200, height: 100 };
/** The title bar's height: the panel never covers it. */
export const PANEL_TOP_MIN = 40;
export const DEFAULT_PANEL_TOP = 46;
export const MIN_DOCK_WIDTH = 200;

const clamp = (value: number, min: number, max: number) => Math.max(min, Math.min(value, max));

export function clampPanelSize(size: Size, window: Size): Size {
  return {
    width: clamp(size.width, MIN_PANEL.width, window.width / 2),
    height: clamp(size.height, MIN_PANEL.height, window.height / 2),
  };
}

export function clampPanelPosition(position: Position, size: Size, window: Size): Position {
  return {
    left: clamp(position.left, 0, window.width - size.width),
    top: Math.max(PANEL_TOP_MIN, Math.min(position.top, window.height - size.height)),
  };
}

/** Where the panel is drawn: its saved place clamped, or at the right edge below the title bar. */
export function panelPosition(saved: Position | null, size: Size, window: Size): Position {
  return saved ? clampPanelPosition(saved, size, window) : { left: window.width - size.width, top: DEFAULT_PANEL_TOP };
}

export const touchesRightEdge = (left: number, size: Size, window: Size) => left >= window.width - size.width;

export const clampDockWidth = (width: number, window: Size) => clamp(width, MIN_DOCK_WIDTH, window.width / 2);

/** Resizing from the bottom-left corner: the right edge stays where it was. */
export function resizedFromCorner(start: Size & Partial<Position>, dx: number, dy: number, window: Size): Size & { left?: number } {
  const size = clampPanelSize({ width: start.width - dx, height: start.height + dy }, window);
  if (start.left === undefined) return size;
  return { ...size, left: Math.max(0, start.left + start.width - size.width) };
}
