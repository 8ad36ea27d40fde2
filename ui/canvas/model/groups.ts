/** Grouping and ungrouping: groups never nest and a node belongs to at most one group. */

import { CANVAS_LIMIT, isUsableSize } from "./canvasBounds";
import { groupId as freshGroupId, type UuidSource } from "./ids";
import { nextGroupLabel } from "./labels";
import { GROUP_MIN_SIZE, nodeSize, type Size } from "./sizes";
import type { CanvasNode, XY } from "./types";

export const GROUP_PADDING = 16;
export const GROUP_TITLE_BAND = 26;
/** Small members count as at least this wide and high when the group's bounds are taken. */
const MEMBER_MIN_EXTENT = 80;

export const GROUP_NESTING_REFUSED = "不能把分组节点再嵌套进新分组";
export const ALREADY_GROUPED_REFUSED = "已分组的节点无法再次分组，请先取消分组";

export type GroupResult =
  | { ok: true; nodes: CanvasNode[]; groupId: string }
  | { ok: false; error: string | null };

/**
 * Wraps the chosen nodes in a new group inserted first in the list.
 * Refusals carry the message to show; fewer than two members is a silent no-op (error null).
 */
export function groupNodes(
  nodes: readonly CanvasNode[],
  memberIds: readonly string[],
  options: { id?: string; uuid?: UuidSource } = {},
): GroupResult {
  const wanted = new Set(memberIds);
  const members = nodes.filter((node) => wanted.has(node.id));
  if (members.length < 2) return { ok: false, error: null };
  // The first offending member in list order decides which refusal the user reads.
  const refused = members.find((node) => node.type === "group" || node.parentId !== undefined);
  if (refused) return { ok: false, error: refused.type === "group" ? GROUP_NESTING_REFUSED : ALREADY_GROUPED_REFUSED };

  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const node of members) {
    const { width, height } = memberExtent(node);
    minX = Math.min(minX, node.position.x);
    minY = Math.min(minY, node.position.y);
    maxX = Math.max(maxX, node.position.x + width);
    maxY = Math.max(maxY, node.position.y + height);
  }

  const id = options.id ?? freshGroupId(options.uuid);
  const group: CanvasNode = {
    id,
    type: "group",
    position: { x: minX - GROUP_PADDING, y: minY - GROUP_PADDING - GROUP_TITLE_BAND },
    width: maxX - minX + 2 * GROUP_PADDING,
    height: maxY - minY + 2 * GROUP_PADDING + GROUP_TITLE_BAND,
    style: { zIndex: -1 },
    draggable: true,
    selectable: true,
    deletable: false,
    data: { label: nextGroupLabel(nodes), childIds: members.map((node) => node.id) },
  };
  const grouped = nodes.map((node) =>
    wanted.has(node.id)
      ? {
          ...node,
          parentId: id,
          extent: "parent" as const,
          selected: false,
          position: {
            x: node.position.x - minX + GROUP_PADDING,
            y: node.position.y - minY + GROUP_PADDING + GROUP_TITLE_BAND,
          },
        }
      : node,
  );
  return { ok: true, nodes: [group, ...grouped], groupId: id };
}

/**
 * Dissolves an unlocked group, giving its members absolute positions again; null when nothing changes.
 * Members are the nodes whose parent it is: their positions are relative to it, whatever `childIds` says.
 */
export function ungroupNodes(nodes: readonly CanvasNode[], id: string): CanvasNode[] | null {
  const group = nodes.find((node) => node.id === id && node.type === "group");
  if (!group || group.data.locked === true) return null;
  const result: CanvasNode[] = [];
  for (const node of nodes) {
    if (node === group) continue;
    result.push(node.parentId === id ? releaseMember(node, group.position) : node);
  }
  return result;
}

function releaseMember(node: CanvasNode, origin: XY): CanvasNode {
  const { parentId: _parent, extent: _extent, ...rest } = node;
  return { ...rest, position: { x: origin.x + node.position.x, y: origin.y + node.position.y } };
}

function memberExtent(node: CanvasNode): { width: number; height: number } {
  const { width, height } = nodeSize(node);
  return { width: Math.max(MEMBER_MIN_EXTENT, width), height: Math.max(MEMBER_MIN_EXTENT, height) };
}

/**
 * A group is drawn at its own size, else its data's. One without a size it can be drawn at (none,
 * or one that is no positive number or larger than a canvas holds) gets the size that holds its
 * members with the padding grouping gives them; `hadUnusable` hears of each that had such a size.
 */
export function withDrawableGroupSizes(nodes: CanvasNode[], hadUnusable: () => void = () => {}): CanvasNode[] {
  if (!nodes.some((node) => node.type === "group")) return nodes;
  const members = childrenByParent(nodes);
  return nodes.map((group) => {
    if (group.type !== "group") return group;
    const drawable = (axis: keyof Size) => isUsableSize(group[axis]) || (group[axis] === undefined && isUsableSize(group.data[axis]));
    const unsized = (["width", "height"] as const).filter((axis) => !drawable(axis));
    if (unsized.length === 0) return group;
    if (unsized.some((axis) => group[axis] !== undefined || group.data[axis] !== undefined)) hadUnusable();
    const holding = sizeHolding(members.get(group.id) ?? []);
    const sized = { ...group };
    for (const axis of unsized) sized[axis] = holding[axis];
    return sized;
  });
}

/** The size a group needs to hold its members (drawn inside it, never left of or above it), at least its smallest. */
function sizeHolding(members: readonly CanvasNode[]): Size {
  let width = GROUP_MIN_SIZE.width;
  let height = GROUP_MIN_SIZE.height;
  for (const member of members) {
    const size = nodeSize(member);
    width = Math.max(width, Math.max(member.position.x, 0) + size.width + GROUP_PADDING);
    height = Math.max(height, Math.max(member.position.y, 0) + size.height + GROUP_PADDING);
  }
  return { width: Math.min(width, CANVAS_LIMIT), height: Math.min(height, CANVAS_LIMIT) };
}

/** The nodes that name each parent, in list order. */
export function childrenByParent(nodes: readonly CanvasNode[]): Map<string, CanvasNode[]> {
  const children = new Map<string, CanvasNode[]>();
  for (const node of nodes) {
    if (node.parentId === undefined) continue;
    const list = children.get(node.parentId);
    if (list) list.push(node);
    else children.set(node.parentId, [node]);
  }
  return children;
}
