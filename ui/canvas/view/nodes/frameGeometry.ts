// The size a node's frame is drawn at and where its handles sit, known before anything is drawn,
// so the canvas component neither draws every node once to measure it nor waits for that to fit
// the view. A drawn node that comes out another size is measured again by the component.

import { Position, type NodeHandle } from "@xyflow/react";
import { defaultDataSize, ownSize } from "../../model/sizes";
import type { CanvasNode, NodeData } from "../../model/types";

/**
 * Kinds that keep their size in their data are drawn at it, else at their kind's default: the
 * component's width and height are the size it last measured, which would hold a node at its first
 * size when its data changes. The others (groups) are drawn at their own size, else their data's.
 */
export function frameSize(type: string, data: NodeData, width?: number, height?: number): { width?: number; height?: number } {
  const own = ownSize(type, data, width, height);
  const fallback = defaultDataSize(type);
  return { width: own.width ?? fallback?.width, height: own.height ?? fallback?.height };
}

/**
 * Whether measuring the node's wrapper, which fits its frame, would tell the component nothing new:
 * the frame's size is known and no earlier measurement contradicts it.
 */
export function sizedAsCounted(node: CanvasNode): boolean {
  const { width, height } = frameSize(node.type, node.data, node.width, node.height);
  if (width === undefined || height === undefined) return false;
  const measured = node.measured;
  return measured === undefined || (measured.width === width && measured.height === height);
}

// As canvasView.css draws them: a 20 px circle with a 1 px border, centred 30 px outside the
// middle of the frame's padding box (the frame's border is 1 px).
const HANDLE_BOX = 22;
const HANDLE_OFFSET = 30;
const FRAME_BORDER = 1;

/** The input and output handle of a node of this size, relative to its top-left corner; groups have none. */
export function frameHandles(type: string, width: number, height: number): NodeHandle[] {
  if (type === "group") return [];
  const y = height / 2 - HANDLE_BOX / 2;
  const inset = HANDLE_OFFSET - FRAME_BORDER + HANDLE_BOX / 2;
  return [
    { id: null, type: "target", position: Position.Left, x: -inset, y, width: HANDLE_BOX, height: HANDLE_BOX },
    { id: null, type: "source", position: Position.Right, x: width + inset - HANDLE_BOX, y, width: HANDLE_BOX, height: HANDLE_BOX },
  ];
}
