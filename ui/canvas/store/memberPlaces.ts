// Writing sizes and places so that the canvas store keeps a member of a group where the canvas
// component draws it: inside its group (canvas/model/heldMembers.ts).

import { heldPositions } from "../model/heldMembers";
import type { Size } from "../model/sizes";
import type { CanvasStore } from "./canvasStore";
import { beginCompoundEdit, compoundEdit } from "./compoundEdit";

/** Stores the members that `touched` names, or whose group it names, where they are drawn. */
export function storeMembersWhereDrawn(store: CanvasStore, touched: Iterable<string>): void {
  const held = heldPositions(store.getState().nodes, new Set(touched));
  for (const [id, position] of held) store.getState().updateNode(id, { position });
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
