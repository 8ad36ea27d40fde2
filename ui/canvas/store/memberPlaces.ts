// Writing sizes and places of group members so that every member stands where it was put, inside
// its group: a group that no longer holds its members grows (canvas/model/heldMembers.ts).

import { groupsGrownToHold } from "../model/heldMembers";
import type { Size } from "../model/sizes";
import type { CanvasStore } from "./canvasStore";
import { beginCompoundEdit, compoundEdit } from "./compoundEdit";

/**
 * Grows the groups that no longer hold their members once the nodes `touched` names were placed or
 * sized, so that each member stands where it was put rather than held at its group's edge.
 */
export function storeGroupsHoldingMembers(store: CanvasStore, touched: Iterable<string>): void {
  const growth = groupsGrownToHold(store.getState().nodes, touched);
  for (const [id, patch] of growth) store.getState().updateNode(id, patch);
}

/** A node's new size in its data, with its group grown to hold it, as one undo step. */
export function resizeNode(store: CanvasStore, id: string, size: Size): void {
  compoundEdit(store, () => {
    store.getState().updateNodeData(id, { width: size.width, height: size.height });
    storeGroupsHoldingMembers(store, [id]);
  });
}

/** A size the node takes from its media, in its data, with its group grown to hold it, as no undo step. */
export function resizeNodeUntracked(store: CanvasStore, id: string, size: Size): void {
  const edit = beginCompoundEdit(store);
  store.getState().setDataUntracked(id, { width: size.width, height: size.height });
  storeGroupsHoldingMembers(store, [id]);
  edit.cancel();
}
