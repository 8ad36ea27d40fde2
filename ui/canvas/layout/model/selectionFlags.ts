/** The lock and hide flags of the selected nodes: the value a toggle sets and its control's title. */

import type { CanvasNode } from "../../model/types";

export type SelectionFlag = "locked" | "hidden";

/**
 * Clears the flag while any node carries it, else sets it: the control then does what its title
 * offers (显示 shows, 解锁 unlocks), the way back from a selection box over hidden nodes and their
 * neighbours.
 */
export function nextFlagValue(selected: readonly CanvasNode[], flag: SelectionFlag): boolean {
  return !carriesFlag(selected, flag);
}

const carriesFlag = (selected: readonly CanvasNode[], flag: SelectionFlag) => selected.some((node) => node.data[flag] === true);

export interface FlagToggle {
  title: string;
  label: string;
}

const TOGGLES: Record<SelectionFlag, { clear: FlagToggle; set: FlagToggle }> = {
  locked: { clear: { title: "解锁选中节点", label: "解锁" }, set: { title: "锁定选中节点", label: "锁定" } },
  hidden: { clear: { title: "显示选中节点", label: "显示" }, set: { title: "隐藏选中节点", label: "隐藏" } },
};

/** The control offers to clear the flag while any selected node carries it. */
export function flagToggleFor(selected: readonly CanvasNode[], flag: SelectionFlag): FlagToggle {
  return carriesFlag(selected, flag) ? TOGGLES[flag].clear : TOGGLES[flag].set;
}
