/** Default and estimated node sizes, in canvas units; the figures are the kind table's. */

import { NODE_KINDS, nodeKindOf, type Size } from "@/nodes/kinds";
import { isUsableSize } from "./canvasBounds";
import type { CanvasNode, NodeData } from "./types";

export type { Size };

/** Sizes kept in the data of each type when a document lacks them. */
export function defaultDataSize(type: unknown): Size | undefined {
  return nodeKindOf(type)?.dataSize;
}

/** Whether the data names a font size its kind's text is never drawn at; without one it is drawn at the kind's. */
export function hasUnusableFontSize(type: unknown, data: NodeData): boolean {
  const range = nodeKindOf(type)?.fontSizes;
  if (!range || data.fontSize === undefined) return false;
  return !(typeof data.fontSize === "number" && data.fontSize >= range.min && data.fontSize <= range.max);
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

const LAYOUT_FALLBACK: Size = { width: 200, height: 100 };

const usable = (value: unknown): number | undefined => (isUsableSize(value) ? value : undefined);

/**
 * The size a node gives itself: a kind that keeps its size in its data (every kind but groups) has
 * it there, anything else on the node (a group's resize writes it there), else in its data.
 */
export function ownSize(type: string, data: NodeData, width?: unknown, height?: unknown): Partial<Size> {
  if (defaultDataSize(type)) return { width: usable(data.width), height: usable(data.height) };
  return { width: usable(width) ?? usable(data.width), height: usable(height) ?? usable(data.height) };
}

/**
 * The size a node is drawn at, as far as it is known: its own size, else as the view measured it,
 * else its kind's default (at which a node without a size of its own is drawn).
 */
export function knownSize(node: CanvasNode): Partial<Size> {
  const own = ownSize(node.type, node.data, node.width, node.height);
  const fallback = defaultDataSize(node.type);
  return {
    width: own.width ?? usable(node.measured?.width) ?? fallback?.width,
    height: own.height ?? usable(node.measured?.height) ?? fallback?.height,
  };
}

/**
 * How big a node is, for everything that places, frames or groups nodes: the size it is drawn at,
 * else 200 x 100.
 */
export function nodeSize(node: CanvasNode): Size {
  const known = knownSize(node);
  return { width: known.width ?? LAYOUT_FALLBACK.width, height: known.height ?? LAYOUT_FALLBACK.height };
}
