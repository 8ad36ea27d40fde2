// The body drawn inside each node kind's frame. The frame (size, handles, selection) stays the
// view's; the node kinds register their own bodies here and replace the plain one.

import type { ComponentType } from "react";
import type { NodeData } from "../../model/types";

export interface NodeBodyProps {
  id: string;
  type: string;
  data: NodeData;
  selected: boolean;
}

const bodies = new Map<string, ComponentType<NodeBodyProps>>();

/** Draws the type's nodes with the body from now on; answers how to put the previous one back. */
export function registerNodeBody(type: string, body: ComponentType<NodeBodyProps>): () => void {
  const previous = bodies.get(type);
  bodies.set(type, body);
  return () => {
    if (bodies.get(type) !== body) return;
    if (previous) bodies.set(type, previous);
    else bodies.delete(type);
  };
}

export function registeredNodeBody(type: string): ComponentType<NodeBodyProps> | undefined {
  return bodies.get(type);
}
