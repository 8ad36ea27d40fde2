// The size a node's frame is drawn at and where its handles sit, known before anything is drawn,
// so the canvas component neither draws every node once to measure it nor waits for that to fit
// the view. A drawn node that comes out another size is measured again by the component.

import { Position, type NodeHandle } from "@xyflow/react";
import { defaultDataSize } from "../../model/sizes";
import type { CanvasNode, NodeData } from "../../model/types";

const sizeOf = (value: unknown): number | undefined => (typeof value === "number" && value > 0 ? value : undefined);

/**
 * Kinds that keep their size in their data are drawn at it, else at their kind's default: the
 * component's width and height are the size it last measured, which would hold a node at its first
 * size when its data changes. The others (groups) are drawn at their own size, else their data's.
 */
export function frameSize(type: string, data: NodeData, width?: number, height?: number) {
  const fallback = defaultDataSize(type);
  if (!fallback) return { width: sizeOf(width) ?? sizeOf(data.width), height: sizeOf(height) ?? sizeOf(data.height) };
  return { width: sizeOf(data.width) ?? fallback.width, height: sizeOf(data.height) ?? fallback.height };
}

/**
 * The size the component counts with: as it measured the node, else as it would measure the
 * node's wrapper, which it sizes to the node's own size when there is one, else fits to the frame.
 */
export function drawnSize(node: CanvasNode): { width?: number; height?: number } {
  const wrapper = wrapperSize(node);
  return { width: node.measured?.width ?? wrapper.width, height: node.measured?.height ?? wrapper.height };
}

function wrapperSize(node: CanvasNode): { width?: number; height?: number } {
  const frame = frameSize(node.type, node.data, node.width, node.height);
  return { width: sizeOf(node.width) ?? frame.width, height: sizeOf(node.height) ?? frame.height };
}

/**
 * Whether measuring the node's wrapper would tell the component nothing new: its size is known
 * and no earlier measurement contradicts it.
 */
export function sizedAsCounted(node: CanvasNode): boolean {
  const { width, height } = wrapperSize(node);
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
