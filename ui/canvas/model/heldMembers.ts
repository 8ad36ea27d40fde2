/**
 * A group holds its members: the canvas component draws a member held to its group (`extent`
 * "parent") inside the group's box wherever it is stored, so what places or sizes a member grows its
 * group instead, and the file says where each member is drawn.
 */

import { childrenByParent } from "./groups";
import { GROUP_MIN_SIZE, nodeSize, type Size } from "./sizes";
import type { CanvasNode, XY } from "./types";

/**
 * The smallest size a group can take with its members where they are: no smaller than its right-
 * and bottom-most member reach, nor than a group's smallest; as far as its resize handle goes.
 */
export function sizeHoldingMembers(nodes: readonly CanvasNode[], groupId: string): Size {
  let { width, height } = GROUP_MIN_SIZE;
  for (const member of nodes) {
    if (member.parentId !== groupId || member.id === groupId) continue;
    const size = nodeSize(member);
    width = Math.max(width, member.position.x + size.width);
    height = Math.max(height, member.position.y + size.height);
  }
  return { width, height };
}

export interface GroupGrowth {
  position?: XY;
  width?: number;
  height?: number;
}

/**
 * What grows each group that no longer holds its members, once the nodes `touched` names have been
 * placed or sized: the group takes in every member, growing right and down, or moving left and up
 * with its members kept where they are on the canvas; an enclosing group then grows in turn. A
 * member is never held back at its group's edge, where it would land on a sibling.
 */
export function groupsGrownToHold(nodes: readonly CanvasNode[], touched: Iterable<string>): Map<string, GroupGrowth> {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const children = childrenByParent(nodes);
  const growth = new Map<string, GroupGrowth>();
  const positionOf = (node: CanvasNode) => growth.get(node.id)?.position ?? node.position;
  const sizeOf = (node: CanvasNode): Size => {
    const own = nodeSize(node);
    const grown = growth.get(node.id);
    return { width: grown?.width ?? own.width, height: grown?.height ?? own.height };
  };
  const groupOf = (id: string | undefined) => {
    const node = id === undefined ? undefined : byId.get(id);
    return node?.type === "group" ? node : undefined;
  };
  const pending = new Set<CanvasNode>();
  for (const id of touched) {
    const node = byId.get(id);
    if (!node) continue;
    if (node.type === "group") pending.add(node);
    const parent = groupOf(node.parentId);
    if (parent && parent !== node) pending.add(parent);
  }
  const depth = depthsOf(byId);
  const done = new Set<CanvasNode>();
  while (pending.size > 0) {
    // Inner groups first: their growth is what their own group has to hold.
    const group = [...pending].reduce((a, b) => (depth(b) > depth(a) ? b : a));
    pending.delete(group);
    if (done.has(group)) continue;
    done.add(group);
    const members = (children.get(group.id) ?? []).filter((member) => member !== group);
    const size = sizeOf(group);
    let [left, top, right, bottom] = [0, 0, size.width, size.height];
    for (const member of members) {
      const at = positionOf(member);
      const extent = sizeOf(member);
      left = Math.min(left, at.x);
      top = Math.min(top, at.y);
      right = Math.max(right, at.x + extent.width);
      bottom = Math.max(bottom, at.y + extent.height);
    }
    if (left === 0 && top === 0 && right === size.width && bottom === size.height) continue;
    const at = positionOf(group);
    growth.set(group.id, { position: { x: at.x + left, y: at.y + top }, width: right - left, height: bottom - top });
    if (left !== 0 || top !== 0) {
      for (const member of members) {
        const place = positionOf(member);
        growth.set(member.id, { ...growth.get(member.id), position: { x: place.x - left, y: place.y - top } });
      }
    }
    const parent = groupOf(group.parentId);
    if (parent && parent !== group) pending.add(parent);
  }
  return growth;
}

/** How many groups enclose each node; a parent chain that loops ends where it repeats. */
function depthsOf(byId: ReadonlyMap<string, CanvasNode>): (node: CanvasNode) => number {
  return (node) => {
    const seen = new Set([node.id]);
    let depth = 0;
    for (let parentId = node.parentId; parentId !== undefined && !seen.has(parentId); depth++) {
      seen.add(parentId);
      parentId = byId.get(parentId)?.parentId;
    }
    return depth;
  };
}

/**
 * The nodes with every group grown to hold its members, for a document or paste from outside, which
 * may hold a member past its group's edge (where the component would draw it held at the edge, over
 * its siblings); `grown` hears of each group that grew.
 */
export function withGroupsHoldingMembers(nodes: CanvasNode[], grown: () => void = () => {}): CanvasNode[] {
  const growth = groupsGrownToHold(nodes, nodes.filter((node) => node.type === "group").map((node) => node.id));
  if (growth.size === 0) return nodes;
  return nodes.map((node) => {
    const patch = growth.get(node.id);
    if (!patch) return node;
    if (patch.width !== undefined) grown();
    return { ...node, ...patch };
  });
}
