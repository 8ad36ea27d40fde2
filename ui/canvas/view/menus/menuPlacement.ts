/** A menu opened at a point stays 10 px clear of the window's right and bottom edges and never crosses its left and top edges. */

export const MENU_EDGE_GAP = 10;

export function placeMenu(
  point: { x: number; y: number },
  menu: { width: number; height: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  const left = Math.max(0, Math.min(point.x, window.width - MENU_EDGE_GAP - menu.width));
  const top = Math.max(0, Math.min(point.y, window.height - MENU_EDGE_GAP - menu.height));
  return { left, top };
}
