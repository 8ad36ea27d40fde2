// Writing sizes and places so that the canvas store keeps a member of a group where the canvas
// component draws it: inside its group (canvas/model/heldMembers.ts).

import { groupsGrownToHold, heldPositions } from "../model/heldMembers";
import type { Size } from "../model/sizes";
import type { CanvasStore } from "./canvasStore";
import { beginCompoundEdit, compoundEdit } from "./compoundEdit";

/** Stores the members that `touched` names, or whose group it names, where they are drawn. */
export function storeMembersWhereDrawn(store: CanvasStore, touched: Iterable<string>): void {
  const held = heldPositions(store.getState().nodes, new Set(touched));
  for (const [id, position] of held) store.getState().updateNode(id, { position });
}

/**
 * Grows the groups that no longer hold their members once the nodes `touched` names were placed or
 * sized by a layout command, so that each member stands where the command put it.
 */
export function storeGroupsHoldingMembers(store: CanvasStore, touched: Iterable<string>): void {
  const growth = groupsGrownToHold(store.getState().nodes, touched);
  for (const [id, patch] of growth) store.getState().updateNode(id, patch);
}

/** A node's new size in its data, with its place, as one undo step. */
export function resizeNode(store: CanvasStore, id: string, size: Size): void {
  compoundEdit(store, () => {
    store.getState().updateNodeData(id, { width: size.width, height: size.height });
    storeMembersWhereDrawn(store, [id]);
  });
}

/** A size the node takes from its media, in its data, with its place, as no undo step. */
export function resizeNodeUntracked(store: CanvasStore, id: string, size: Size): void {
  const edit = beginCompoundEdit(store);
  store.getState().setDataUntracked(id, { width: size.width, height: size.height });
  storeMembersWhereDrawn(store, [id]);
  edit.cancel();
}
