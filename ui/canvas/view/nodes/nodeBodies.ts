// The body drawn inside each node kind's frame. The frame (size, handles, selection) stays the
// view's; the node kinds register their own bodies here and replace the plain one. A kind may also
// register what its nodes draw when the canvas is zoomed far out, where a full body costs much and
// shows next to nothing.

import type { ComponentType } from "react";
import type { NodeData } from "../../model/types";

export interface NodeBodyProps {
  id: string;
  type: string;
  data: NodeData;
  selected: boolean;
}

type BodyRegister = Map<string, ComponentType<NodeBodyProps>>;

const bodies: BodyRegister = new Map();
const farBodies: BodyRegister = new Map();

function register(into: BodyRegister, type: string, body: ComponentType<NodeBodyProps>): () => void {
  const previous = into.get(type);
  into.set(type, body);
  return () => {
    if (into.get(type) !== body) return;
    if (previous) into.set(type, previous);
    else into.delete(type);
  };
}

/** Draws the type's nodes with the body from now on; answers how to put the previous one back. */
export function registerNodeBody(type: string, body: ComponentType<NodeBodyProps>): () => void {
  return register(bodies, type, body);
}

/**
 * Draws the type's nodes with this body in the far zoom band instead of the full one; answers how to
 * put the previous one back. A kind without one draws its full body at every zoom.
 */
export function registerFarNodeBody(type: string, body: ComponentType<NodeBodyProps>): () => void {
  return register(farBodies, type, body);
}

export function registeredNodeBody(type: string): ComponentType<NodeBodyProps> | undefined {
  return bodies.get(type);
}

export function registeredFarNodeBody(type: string): ComponentType<NodeBodyProps> | undefined {
  return farBodies.get(type);
}

/** A far body for kinds whose frame alone is what shows far out. */
export function FrameOnlyBody(): null {
  return null;
}
