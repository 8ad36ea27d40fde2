import { nodeId, type UuidSource } from "./ids";
import { creationLabel } from "./labels";
import type { CanvasNode, NodeData, XY } from "./types";

export interface NewNodeOptions {
  /** The nodes already on the canvas, which number the default label. */
  existing: readonly CanvasNode[];
  /** Use this id instead of a fresh one. */
  id?: string;
  uuid?: UuidSource;
}

/** Builds a node; callers add it to the canvas store themselves. */
export function createNode(
  type: string,
  position: XY,
  data: NodeData,
  options: NewNodeOptions,
): CanvasNode {
  return {
    id: options.id ?? nodeId(type, options.uuid),
    type,
    position,
    data: { ...data, label: creationLabel(type, data.label, options.existing) },
  };
}
