/** The canvas document: nodes and edges of one workflow. */

export interface XY {
  x: number;
  y: number;
}

/** A stored file of the workflow, named by the MD5 of its content. */
export interface MediaRef {
  md5: string;
  ext: string;
  size?: number;
}

export const TEXT_KINDS = ["text", "outline", "script", "storyboard"] as const;
export type TextKind = (typeof TEXT_KINDS)[number];

/** Fields every node type may carry; the rest of a type's data is open. */
export interface NodeData {
  label?: string;
  locked?: boolean;
  hidden?: boolean;
  /** Media nodes only; transient, never stored nor compared by the history. */
  generating?: boolean;
  [key: string]: unknown;
}

export interface TextNodeData extends NodeData {
  kind?: string;
  content?: string;
  script?: MediaRef;
  width?: number;
  height?: number;
  fontSize?: number;
  textColor?: string;
  backgroundColor?: string;
}

interface GenerationData extends NodeData {
  prompt?: string;
  modelId?: string;
  params?: Record<string, string>;
  penetrate?: boolean;
  /** The user's order of upstream reference nodes. */
  mediaOrder?: string[];
}

export interface ImageNodeData extends GenerationData {
  image?: MediaRef | null;
  images?: MediaRef[];
  imageSlots?: { total: number; failed: number[] };
  count?: string;
  kind?: string;
  aspectRatio?: string;
  resolution?: string;
  height?: number;
}

export interface VideoNodeData extends GenerationData {
  video?: MediaRef | null;
  kind?: string;
  ratio?: string;
  duration?: string;
  width?: number;
  height?: number;
}

export interface AudioNodeData extends GenerationData {
  audio?: MediaRef | null;
  width?: number;
  height?: number;
}

export interface GroupNodeData extends NodeData {
  childIds?: string[];
}

export interface NodeStyle {
  zIndex?: number;
  [key: string]: unknown;
}

/**
 * Flags of the canvas component that only the view sets on a node while it is shown (groups get the
 * first three at creation); none is saved.
 */
export const VIEW_FLAGS = ["draggable", "selectable", "deletable", "connectable", "focusable", "dragging", "resizing"] as const;

export interface CanvasNode {
  id: string;
  /** One of NodeType for nodes made by this page; a loaded file may hold anything. */
  type: string;
  position: XY;
  data: NodeData;
  parentId?: string;
  extent?: "parent";
  width?: number;
  height?: number;
  style?: NodeStyle;
  selected?: boolean;
  /** Set while the node moves in a drag; the view keeps it drawn even when it leaves the viewport. */
  dragging?: boolean;
  measured?: { width?: number; height?: number };
  draggable?: boolean;
  selectable?: boolean;
  deletable?: boolean;
}

export interface CanvasEdge {
  id: string;
  source: string;
  target: string;
  sourceHandle?: string | null;
  targetHandle?: string | null;
  type?: string;
  label?: string;
  data?: Record<string, unknown>;
  selected?: boolean;
  hidden?: boolean;
}

export interface CanvasDocument {
  nodes: CanvasNode[];
  edges: CanvasEdge[];
}

export function isTextKind(value: unknown): value is TextKind {
  return typeof value === "string" && (TEXT_KINDS as readonly string[]).includes(value);
}

/** The text kind a node's data reads as: anything unknown is plain text. */
export function textKindOf(data: NodeData): TextKind {
  return isTextKind(data.kind) ? data.kind : "text";
}

export function isMediaType(type: string): type is "image" | "video" | "audio" {
  return type === "image" || type === "video" || type === "audio";
}
