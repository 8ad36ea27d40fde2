/**
 * The node kinds: what the canvas model knows of each (name, sizes, the media kind its files are
 * stored as). Plain data, free of React, so the model may import it; each kind's view is
 * registered with the canvas by the page.
 */

import type { MediaKind } from "./mediaKinds";

export type NodeType = "text" | "image" | "video" | "audio" | "group";

export interface Size {
  width: number;
  height: number;
}

export interface NodeKindInfo {
  type: NodeType;
  /** Display name; new nodes are numbered after it. */
  displayName: string;
  /** Size kept in the node's data when a document lacks one. */
  dataSize?: Size;
  /** Outer size including title bar and panels, for centring a new node on a point. */
  estimatedSize?: Size;
  minSize?: Size;
  /** The font sizes its text may be drawn at, as its menu offers them, and the one it starts with. */
  fontSizes?: { min: number; max: number; initial: number };
  /** The longest text (UTF-16 units) its editor opens: a longer one could be shown but not edited. */
  editLimitCu?: number;
  /** The kind under which the node's file is stored (a text node's file is its script). */
  mediaKind?: MediaKind;
}

export const NODE_KINDS = {
  text: {
    type: "text",
    displayName: "Text",
    dataSize: { width: 437, height: 169 },
    estimatedSize: { width: 437, height: 169 },
    minSize: { width: 60, height: 40 },
    fontSizes: { min: 8, max: 48, initial: 13 },
    editLimitCu: 2_000_000,
    mediaKind: "script",
  },
  image: {
    type: "image",
    displayName: "Image",
    dataSize: { width: 480, height: 270 },
    estimatedSize: { width: 480, height: 298 },
    mediaKind: "image",
  },
  video: {
    type: "video",
    displayName: "Video",
    dataSize: { width: 416, height: 234 },
    estimatedSize: { width: 416, height: 262 },
    mediaKind: "video",
  },
  audio: {
    type: "audio",
    displayName: "Audio",
    dataSize: { width: 240, height: 80 },
    estimatedSize: { width: 240, height: 227 },
    mediaKind: "audio",
  },
  group: { type: "group", displayName: "Group", minSize: { width: 120, height: 60 } },
} as const satisfies Readonly<Record<NodeType, NodeKindInfo>>;

/** The kind of a type read from a file, which may name anything. */
export function nodeKindOf(type: unknown): NodeKindInfo | undefined {
  return typeof type === "string" && Object.hasOwn(NODE_KINDS, type) ? (NODE_KINDS[type as NodeType] as NodeKindInfo) : undefined;
}

export * from "./mediaKinds";
export * from "./colorPalette";
