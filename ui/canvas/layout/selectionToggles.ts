/** The lock and hide toggles of the selected nodes; each one undo step, saved at once. */

import type { NodeChange } from "../store/nodeChanges";
import type { NodePatch } from "../store/canvasStore";
import { nextFlagValue, type SelectionFlag } from "./model/selectionFlags";
import { pageLayoutContext, type LayoutContext } from "./layoutContext";
import { applyNodePatches, selectedNodes } from "./layoutEdit";

export const SELECT_TO_LOCK = "先选中要锁定的节点";
export const SELECT_TO_HIDE = "先选中要隐藏的节点";
export const HIDDEN_DRAFTS_WARNING = "已隐藏选中节点(节点里没保存的草稿会丢)";

export function handleToggleLockSelection(context: LayoutContext = pageLayoutContext()): void {
  toggleFlag(context, "locked", SELECT_TO_LOCK);
}

export function handleToggleHideSelection(context: LayoutContext = pageLayoutContext()): void {
  const hidden = toggleFlag(context, "hidden", SELECT_TO_HIDE);
  if (hidden.length > 0) context.notify("info", HIDDEN_DRAFTS_WARNING);
}

/** Sets or clears the flag on the selection; answers the ids that became flagged. */
function toggleFlag(context: LayoutContext, flag: SelectionFlag, nothingSelected: string): string[] {
  const selected = selectedNodes(context);
  if (selected.length === 0) {
    context.notify("info", nothingSelected);
    return [];
  }
  const value = nextFlagValue(selected, flag);
  const changing = selected.filter((node) => (node.data[flag] === true) !== value);
  const patches = new Map<string, NodePatch>(changing.map((node) => [node.id, { data: { [flag]: value } }]));
  const flagged = value ? changing.map((node) => node.id) : [];
  // A node that disappears from view leaves the selection with it.
  const deselect: NodeChange[] =
    flag === "hidden" ? flagged.map((id) => ({ type: "select", id, selected: false })) : [];
  applyNodePatches(context, patches, () => {
    if (deselect.length > 0) context.store.getState().applyNodeChanges(deselect);
  });
  return flagged;
}
