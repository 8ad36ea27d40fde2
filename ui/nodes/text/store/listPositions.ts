// Where each text node's stored text was scrolled to, so that the list opens there again when the
// node draws it anew (zoomed far out and back, or scrolled out of the drawn area and back).

import type { ListPosition } from "../../largeText";

const positions = new Map<string, { md5: string; position: ListPosition }>();

export function listPositionOf(nodeId: string, md5: string): ListPosition | null {
  const entry = positions.get(nodeId);
  return entry && entry.md5 === md5 ? entry.position : null;
}

export function rememberListPosition(nodeId: string, md5: string, position: ListPosition): void {
  positions.set(nodeId, { md5, position });
}
