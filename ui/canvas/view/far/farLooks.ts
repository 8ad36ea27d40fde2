// What a node kind looks like zoomed far out beyond its frame, for the layer that paints the far
// band: a fill of its own (a colour the user gave it) and the grey placeholder lines of a text.
// Kinds register a look from their data; a kind without one paints as its plain frame.

import type { NodeData } from "../../model/types";

export interface FarLook {
  /** Replaces the frame's fill; absent keeps the kind's own. */
  fill?: string;
  /** The placeholder lines of a text out of detail. */
  lines?: boolean;
}

const looks = new Map<string, (data: NodeData) => FarLook>();

/** Paints the type's nodes far out with this look from now on; answers how to take it back. */
export function registerFarNodeLook(type: string, look: (data: NodeData) => FarLook): () => void {
  looks.set(type, look);
  return () => {
    if (looks.get(type) === look) looks.delete(type);
  };
}

const PLAIN: FarLook = {};

export function farLookOf(type: string, data: NodeData): FarLook {
  return looks.get(type)?.(data) ?? PLAIN;
}
