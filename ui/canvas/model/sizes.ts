/** Default and estimated node sizes, in canvas units; the figures are the kind table's. */

import { NODE_KINDS, nodeKindOf, type Size } from "@/nodes/kinds";
import type { CanvasNode } from "./types";

export type { Size };

/** Sizes kept in the data of each type when a document lacks them. */
export function defaultDataSize(type: unknown): Size | undefined {
  return nodeKindOf(type)?.dataSize;
}

const FALLBACK_ESTIMATE: Size = { width: 150, height: 50 };

/** Outer sizes including title bars and panels, for centring a new node on a point. */
export function estimatedSize(type: string): Size {
  return nodeKindOf(type)?.estimatedSize ?? FALLBACK_ESTIMATE;
}

export const TEXT_MIN_SIZE: Size = NODE_KINDS.text.minSize;
export const GROUP_MIN_SIZE: Size = NODE_KINDS.group.minSize;

/** A group resize never goes below the group's minimum size. */
export function clampGroupSize(size: Size): Size {
  return {
    width: Math.max(GROUP_MIN_SIZE.width, size.width),
    height: Math.max(GROUP_MIN_SIZE.height, size.height),
  };
}

/** The size a node is drawn at: as measured by the view, else its own or its data's size, else 0. */
export function shownSize(node: CanvasNode): Size {
  return {
    width: node.measured?.width ?? node.width ?? numberOr(node.data.width, 0),
    height: node.measured?.height ?? node.height ?? numberOr(node.data.height, 0),
  };
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === "number" ? value : fallback;
}
