/** Edge rules: one edge per pair of ends, no loops, prompts filled from text sources. */

import { edgeId, type UuidSource } from "./ids";
import { isMediaType, type CanvasEdge, type CanvasNode } from "./types";

export function makeEdge(source: string, target: string, uuid?: UuidSource): CanvasEdge {
  return { id: edgeId(source, target, uuid), source, target, type: "animated" };
}

/** The identity of a connection: its ends and handles, a missing handle counting as null. */
export function connectionKey(edge: CanvasEdge): string {
  return JSON.stringify([edge.source, edge.target, edge.sourceHandle ?? null, edge.targetHandle ?? null]);
}

/** Whether a new edge between the two nodes may be drawn. */
export function canConnect(source: CanvasNode | undefined, target: CanvasNode | undefined): boolean {
  if (!source || !target || source.id === target.id) return false;
  if (source.type === "group" || target.type === "group") return false;
  return source.data.locked !== true && target.data.locked !== true;
}

/** The prompt a new edge from `source` gives `target`, or null when the target keeps its own. */
export function promptFromTextSource(source: CanvasNode, target: CanvasNode): string | null {
  if (source.type !== "text" || !isMediaType(target.type)) return null;
  const prompt = target.data.prompt;
  if (typeof prompt === "string" && prompt.trim() !== "") return null;
  const content = typeof source.data.content === "string" ? source.data.content.trim() : "";
  return content === "" ? null : content;
}
