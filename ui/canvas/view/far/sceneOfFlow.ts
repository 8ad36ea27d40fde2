// The canvas component's own nodes and edges as the far layer's scene takes them: positions through
// groups and handle places as the component reckons them, so the painted frames and curves sit where
// its elements would.

import type { Edge, InternalNode, NodeHandle } from "@xyflow/react";
import type { NodeData } from "../../model/types";
import { frameHandles, frameSize } from "../nodes/frameGeometry";
import type { SceneEdge, SceneNode, XY } from "./farScene";

type HandleBox = Pick<NodeHandle, "x" | "y" | "width" | "height">;

/**
 * The frame at the size the node's frame element draws it, which for kinds that keep their size in
 * their data may differ from the size the component counts with.
 */
export function sceneNodeOf(node: InternalNode): SceneNode | null {
  const type = node.type ?? "default";
  const data = node.data as NodeData;
  const frame = frameSize(type, data, node.width, node.height);
  const width = frame.width ?? node.measured.width;
  const height = frame.height ?? node.measured.height;
  if (!width || !height) return null;
  const { x, y } = node.internals.positionAbsolute;
  const bounds = node.internals.handleBounds;
  const fallback = bounds ? [] : frameHandles(type, width, height);
  const outputBox: HandleBox | undefined = bounds ? bounds.source?.[0] : fallback.find((handle) => handle.type === "source");
  const inputBox: HandleBox | undefined = bounds ? bounds.target?.[0] : fallback.find((handle) => handle.type === "target");
  const middle = (box: HandleBox) => y + box.y + (box.height ?? 0) / 2;
  const output: XY | null = outputBox ? { x: x + outputBox.x + (outputBox.width ?? 0), y: middle(outputBox) } : null;
  const input: XY | null = inputBox ? { x: x + inputBox.x, y: middle(inputBox) } : null;
  return {
    id: node.id,
    type,
    x,
    y,
    width,
    height,
    z: layerOf(node),
    selected: node.selected === true,
    hidden: node.hidden === true,
    data,
    output,
    input,
  };
}

/** The component lets a node's own style set its layer over the one it works out (groups sit under the edges). */
function layerOf(node: InternalNode): number {
  const fromStyle = node.style?.zIndex;
  return typeof fromStyle === "number" ? fromStyle : node.internals.z;
}

export function sceneNodesOf(lookup: ReadonlyMap<string, InternalNode>): SceneNode[] {
  const nodes: SceneNode[] = [];
  for (const node of lookup.values()) {
    const scene = sceneNodeOf(node);
    if (scene) nodes.push(scene);
  }
  return nodes;
}

export const sceneEdgeOf = (edge: Edge): SceneEdge => ({
  id: edge.id,
  source: edge.source,
  target: edge.target,
  selected: edge.selected === true,
  hidden: edge.hidden === true,
});

/** What the far layer painted of each node it painted: where it was and which of the store's nodes. */
export type PaintedNodes = Map<string, { x: number; y: number; node: unknown }>;

export function paintedNodesOf(lookup: ReadonlyMap<string, InternalNode>, drawnInFull: (id: string) => boolean): PaintedNodes {
  const painted: PaintedNodes = new Map();
  for (const node of lookup.values()) {
    if (drawnInFull(node.id)) continue;
    const { x, y } = node.internals.positionAbsolute;
    painted.set(node.id, { x, y, node: node.internals.userNode });
  }
  return painted;
}

/**
 * Whether a node the layer paints changed since `painted`: moved (a group's members move with it),
 * changed, came or went. Nodes the component draws in full (those being dragged) do not count.
 */
export function paintedNodesChanged(painted: PaintedNodes, lookup: ReadonlyMap<string, InternalNode>, drawnInFull: (id: string) => boolean): boolean {
  let count = 0;
  for (const node of lookup.values()) {
    if (drawnInFull(node.id)) continue;
    count++;
    const before = painted.get(node.id);
    const { x, y } = node.internals.positionAbsolute;
    if (!before || before.x !== x || before.y !== y || before.node !== node.internals.userNode) return true;
  }
  return count !== painted.size;
}
