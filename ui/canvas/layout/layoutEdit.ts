/** Writing a command's result into the store as one undo step, saved at once when anything changed. */

import { compoundEdit } from "../store/compoundEdit";
import { storeGroupsHoldingMembers } from "../store/memberPlaces";
import type { NodePatch } from "../store/canvasStore";
import type { CanvasNode, XY } from "../model/types";
import { storedPositions } from "./model/geometry";
import type { LayoutContext } from "./layoutContext";

export function selectedNodes(context: LayoutContext): CanvasNode[] {
  return context.store.getState().nodes.filter((node) => node.selected === true);
}

/**
 * Applies node patches, and any change that belongs with them, as one compound edit; answers whether
 * anything was patched. Patches hold only values that differ, so an empty map changes nothing.
 */
export function applyNodePatches(
  context: LayoutContext,
  patches: ReadonlyMap<string, NodePatch>,
  alongside?: () => void,
): boolean {
  if (patches.size === 0) return false;
  const { store } = context;
  compoundEdit(store, () => {
    for (const [id, patch] of patches) store.getState().updateNode(id, patch);
    storeGroupsHoldingMembers(store, patches.keys());
    alongside?.();
  });
  context.saveNow();
  return true;
}

/** Moves nodes to absolute targets, each stored relative to its own parent. */
export function moveToTargets(context: LayoutContext, targets: ReadonlyMap<string, XY>): boolean {
  const positions = storedPositions(context.store.getState().nodes, targets);
  const patches = new Map<string, NodePatch>([...positions].map(([id, position]) => [id, { position }]));
  return applyNodePatches(context, patches);
}
