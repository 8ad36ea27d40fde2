// Where each text node's text was scrolled to, so that its list opens there again when the node
// draws it anew (zoomed far out and back, or scrolled out of the drawn area and back). A position
// holds for the text it was taken in: a stored file's MD5, or an inline text.

import type { ListPosition } from "../../largeText";

const positions = new Map<string, { text: string; position: ListPosition }>();

/** Names the text a position belongs to: its file, or the inline text by its length. */
export const positionTextKey = (script: { md5: string } | null, content: string): string =>
  script ? script.md5 : `inline:${content.length}`;

export function listPositionOf(nodeId: string, text: string): ListPosition | null {
  const entry = positions.get(nodeId);
  return entry && entry.text === text ? entry.position : null;
}

export function rememberListPosition(nodeId: string, text: string, position: ListPosition): void {
  positions.set(nodeId, { text, position });
}
