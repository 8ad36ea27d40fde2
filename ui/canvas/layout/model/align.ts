/** Aligning edges and matching sizes of the selected nodes. */

import type { CanvasNode, XY } from "../../model/types";
import { sizeHoldingMembers } from "../../model/heldMembers";
import { nodeSize, type Size } from "../../model/sizes";
import type { LayoutBox } from "./geometry";

export type AlignSide = "top" | "bottom" | "left" | "right";

/** Absolute targets that line the boxes up on one side of the outermost one. */
export function alignTargets(boxes: readonly LayoutBox[], side: AlignSide): Map<string, XY> {
  const targets = new Map<string, XY>();
  if (side === "top" || side === "left") {
    const axis = side === "top" ? "y" : "x";
    const edge = Math.min(...boxes.map((box) => box[axis]));
    for (const box of boxes) targets.set(box.id, { x: box.x, y: box.y, [axis]: edge });
  } else {
    const axis = side === "bottom" ? "y" : "x";
    const extent = side === "bottom" ? "height" : "width";
    const edge = Math.max(...boxes.map((box) => box[axis] + box[extent]));
    for (const box of boxes) targets.set(box.id, { x: box.x, y: box.y, [axis]: edge - box[extent] });
  }
  return targets;
}

export type SizeMatch = "min" | "max";

export type SizePatch = { width: number; height: number } | { data: { width: number; height: number } };

/**
 * Gives every node that differs the smallest (or largest) width and height found among them, each
 * taken on its own. Groups keep their size on the node, other types in their data; a group gets no
 * smaller than what holds its members, as its resize handle stops there.
 */
export function matchSizePatches(
  nodes: readonly CanvasNode[],
  operands: readonly CanvasNode[],
  match: SizeMatch,
): Map<string, SizePatch> {
  const sizes = operands.map(nodeSize);
  const pick = match === "min" ? Math.min : Math.max;
  const width = pick(...sizes.map((size) => size.width));
  const height = pick(...sizes.map((size) => size.height));
  const patches = new Map<string, SizePatch>();
  operands.forEach((node, i) => {
    const target = node.type === "group" ? atLeast(sizeHoldingMembers(nodes, node.id), width, height) : { width, height };
    if (sizes[i]!.width === target.width && sizes[i]!.height === target.height) return;
    patches.set(node.id, node.type === "group" ? target : { data: target });
  });
  return patches;
}

const atLeast = (least: Size, width: number, height: number): Size => ({
  width: Math.max(least.width, width),
  height: Math.max(least.height, height),
});
