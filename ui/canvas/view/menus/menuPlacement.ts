/** A menu opened at a point stays 10 px clear of the window's right and bottom edges and never crosses its left and top edges. */

import { placeInside } from "@/widgets";

export const MENU_EDGE_GAP = 10;

export function placeMenu(
  point: { x: number; y: number },
  menu: { width: number; height: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  return placeInside({ left: point.x, top: point.y, ...menu }, { left: 0, top: 0, right: window.width, bottom: window.height }, MENU_EDGE_GAP);
}
