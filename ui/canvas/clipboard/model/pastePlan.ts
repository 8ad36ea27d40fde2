// The nodes and edges a payload becomes on the canvas: fresh ids, placed at the anchor, groups
// before their members. Groups never nest, so a member keeps its parent only when that parent is a
// group of the payload, and groups are pasted without parents; anything else lands without a parent
// at its absolute target. A payload that loops through `parentId` thus still pastes. A group without
// a size it can be drawn at is sized to hold its pasted members, and one too small for them grows.

import { isRecord } from "@/kit";
import { withDrawableGroupSizes } from "../../model/groups";
import { withGroupsHoldingMembers } from "../../model/heldMembers";
import type { CanvasEdge, CanvasNode, XY } from "../../model/types";
import type { PasteEntry } from "./pasteEntries";

export const SOURCE_PATH_KEY = "__srcPath";
export const SOURCE_WORKFLOW_KEY = "__srcWf";

export interface PasteIds {
  nodeId(type: string): string;
  edgeId(source: string, target: string): string;
}

export interface PastePlan {
  nodes: CanvasNode[];
  edges: CanvasEdge[];
}

interface Placed {
  entry: PasteEntry;
  id: string;
  target: XY;
  parent: Placed | null;
}

/**
 * `keepsSource` tells which entries carry their source file along (as temporary data keys) until
 * the file is stored in this workflow.
 */
export function planPaste(
  entries: readonly PasteEntry[],
  rawEdges: readonly unknown[],
  anchor: XY,
  ids: PasteIds,
  keepsSource: (entry: PasteEntry) => boolean,
): PastePlan {
  const placed: Placed[] = entries.map((entry) => ({
    entry,
    id: ids.nodeId(entry.type),
    target: { x: anchor.x + entry.relX, y: anchor.y + entry.relY },
    parent: null,
  }));
  const byOldId = new Map<string, Placed>();
  for (const item of placed) if (item.entry.id !== null && !byOldId.has(item.entry.id)) byOldId.set(item.entry.id, item);
  for (const item of placed) {
    const parent = item.entry.parentId === null ? undefined : byOldId.get(item.entry.parentId);
    if (item.entry.type !== "group" && parent?.entry.type === "group") item.parent = parent;
  }
  const ordered = [...placed.filter((item) => !item.parent), ...placed.filter((item) => item.parent)];
  return {
    nodes: withGroupsHoldingMembers(withDrawableGroupSizes(ordered.map((item) => pastedNode(item, placed, byOldId, keepsSource(item.entry))))),
    edges: rawEdges.flatMap((raw) => pastedEdge(raw, byOldId, ids)),
  };
}

function pastedNode(item: Placed, all: readonly Placed[], byOldId: ReadonlyMap<string, Placed>, keepsSource: boolean): CanvasNode {
  const { entry, parent } = item;
  // Temporary keys copied along with a node's data are the source's, never this paste's.
  const { [SOURCE_PATH_KEY]: _path, [SOURCE_WORKFLOW_KEY]: _workflow, ...data } = entry.data;
  if (entry.type === "group") data.childIds = memberIds(item, all, byOldId);
  if (keepsSource) {
    data[SOURCE_PATH_KEY] = entry.srcPath;
    data[SOURCE_WORKFLOW_KEY] = entry.srcWf;
  }
  const node: CanvasNode = {
    id: item.id,
    type: entry.type,
    position: parent ? { x: item.target.x - parent.target.x, y: item.target.y - parent.target.y } : item.target,
    data,
    selected: true,
  };
  if (entry.width !== undefined) node.width = entry.width;
  if (entry.height !== undefined) node.height = entry.height;
  if (entry.style) node.style = entry.style;
  if (parent) {
    node.parentId = parent.id;
    if (entry.extent) node.extent = entry.extent;
  }
  return node;
}

/** The group's pasted members: those its `childIds` names in that order, then any others. */
function memberIds(group: Placed, all: readonly Placed[], byOldId: ReadonlyMap<string, Placed>): string[] {
  const members = new Set<Placed>();
  const listed = Array.isArray(group.entry.data.childIds) ? group.entry.data.childIds : [];
  for (const old of listed) {
    const member = typeof old === "string" ? byOldId.get(old) : undefined;
    if (member?.parent === group) members.add(member);
  }
  for (const item of all) if (item.parent === group) members.add(item);
  return [...members].map((member) => member.id);
}

function pastedEdge(raw: unknown, byOldId: ReadonlyMap<string, Placed>, ids: PasteIds): CanvasEdge[] {
  if (!isRecord(raw) || typeof raw.source !== "string" || typeof raw.target !== "string") return [];
  const source = byOldId.get(raw.source);
  const target = byOldId.get(raw.target);
  if (!source || !target) return [];
  const edge: CanvasEdge = { id: ids.edgeId(source.id, target.id), source: source.id, target: target.id };
  if (typeof raw.sourceHandle === "string") edge.sourceHandle = raw.sourceHandle;
  if (typeof raw.targetHandle === "string") edge.targetHandle = raw.targetHandle;
  if (typeof raw.type === "string") edge.type = raw.type;
  if (isRecord(raw.data)) edge.data = raw.data;
  return [edge];
}
