/** The data and label of a node the user creates. */

import type { UuidSource } from "./ids";
import { typeDisplayName, withTextKindLabel } from "./labels";
import { createNode } from "./nodeFactory";
import type { CanvasNode, NodeData, XY } from "./types";

/** The data a new node of the type starts with. */
export function baseDataFor(type: string): NodeData {
  switch (type) {
    case "text":
      return { content: "" };
    case "image":
      return { label: "", image: null, kind: "image", aspectRatio: "16:9", resolution: "2K", count: "1张" };
    case "video":
      return { label: "", video: null, ratio: "16:9", duration: "15" };
    case "audio":
      return { label: "", audio: null };
    default:
      return { label: typeDisplayName(type) };
  }
}

/**
 * A new node among `existing`: the type's base data with `extra` over it; a text node gets a valid
 * kind and that kind's numbered name, any other a trimmed own label or its type's numbered name.
 */
export function buildNewNode(
  type: string,
  position: XY,
  extra: Partial<NodeData> | undefined,
  existing: readonly CanvasNode[],
  uuid?: UuidSource,
): CanvasNode {
  let data: NodeData = { ...baseDataFor(type), ...extra };
  if (type === "text") data = withTextKindLabel(data, existing);
  return createNode(type, position, data, { existing, uuid });
}
