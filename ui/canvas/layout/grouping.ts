/** Grouping the selected nodes and dissolving a group, each one undo step left to the autosave. */

import { groupNodes, ungroupNodes } from "../model/groups";
import { compoundEdit } from "../store/compoundEdit";
import { pageLayoutContext, type LayoutContext } from "./layoutContext";
import { selectedNodes } from "./layoutEdit";

/** Answers the new group's id, or null when nothing was grouped. */
export function groupSelectedNodes(context: LayoutContext = pageLayoutContext()): string | null {
  const { store } = context;
  const memberIds = selectedNodes(context).map((node) => node.id);
  const result = groupNodes(store.getState().nodes, memberIds);
  if (!result.ok) {
    if (result.error !== null) context.notify("error", result.error);
    return null;
  }
  compoundEdit(store, () => {
    // Deselecting through the store keeps its selection order in step.
    store.getState().applyNodeChanges(memberIds.map((id) => ({ type: "select", id, selected: false })));
    store.getState().setNodes(result.nodes);
  });
  return result.groupId;
}

/** Dissolves the group unless it is locked; answers whether it was dissolved. */
export function ungroupGroup(groupId: string, context: LayoutContext = pageLayoutContext()): boolean {
  const { store } = context;
  const released = ungroupNodes(store.getState().nodes, groupId);
  if (!released) return false;
  compoundEdit(store, () => {
    store.getState().setNodes(released);
    const touching = store.getState().edges.filter((edge) => edge.source === groupId || edge.target === groupId);
    if (touching.length > 0) store.getState().removeEdges(touching.map((edge) => edge.id));
  });
  return true;
}
