/**
 * The layout commands over the selected nodes. Each is one undo step, saved at once, and records
 * nothing when nothing moves; with too few nodes selected it does nothing and says nothing. A
 * selected group's members move with it rather than on their own (model/operands.ts).
 */

import type { CanvasNode } from "../model/types";
import { alignTargets, matchSizePatches, type AlignSide, type SizeMatch } from "./model/align";
import { holdArrangement } from "./arrangementHold";
import { arrangeTargets, type Arrangement } from "./model/arrange";
import { layoutBoxes } from "./model/geometry";
import { distributeTargets, toggleArrangementTargets } from "./model/spacing";
import { pageLayoutContext, type LayoutContext } from "./layoutContext";
import { layoutOperands } from "./model/operands";
import { applyNodePatches, moveToTargets } from "./layoutEdit";

/** Answers whether anything moved or changed. */
export function alignSelectedNodes(side: AlignSide, context: LayoutContext = pageLayoutContext()): boolean {
  const operands = operandsOf(context);
  if (operands.length < 2) return false;
  return moveToTargets(context, alignTargets(boxesOf(context, operands), side));
}

export function matchSelectedSize(match: SizeMatch, context: LayoutContext = pageLayoutContext()): boolean {
  const operands = operandsOf(context);
  if (operands.length < 2) return false;
  return applyNodePatches(context, matchSizePatches(context.store.getState().nodes, operands, match));
}

export function distributeSelectedNodes(context: LayoutContext = pageLayoutContext()): boolean {
  const operands = operandsOf(context);
  if (operands.length < 3) return false;
  const result = distributeTargets(boxesOf(context, operands));
  if ("refused" in result) {
    context.notify("warning", result.refused);
    return false;
  }
  return moveToTargets(context, result.targets);
}

export function toggleSelectedArrangement(context: LayoutContext = pageLayoutContext()): boolean {
  const operands = inSelectionOrder(context);
  if (operands.length < 2) return false;
  return moveToTargets(context, toggleArrangementTargets(boxesOf(context, operands)));
}

/** The arrangement stays held while its nodes are still taking their media's sizes. */
export function arrangeSelectedNodes(arrangement: Arrangement, context: LayoutContext = pageLayoutContext()): boolean {
  const operands = operandsOf(context);
  if (operands.length < 2) return false;
  const moved = moveToTargets(context, arrangeTargets(boxesOf(context, operands), arrangement));
  holdArrangement(context.store, arrangement, operands.map((node) => node.id));
  return moved;
}

function operandsOf(context: LayoutContext): CanvasNode[] {
  return layoutOperands(context.store.getState().nodes);
}

function boxesOf(context: LayoutContext, operands: readonly CanvasNode[]) {
  return layoutBoxes(context.store.getState().nodes, operands);
}

/** The operands in the order they were selected; any the order misses follow in list order. */
function inSelectionOrder(context: LayoutContext): CanvasNode[] {
  const { selectionOrder } = context.store.getState();
  const rank = new Map(selectionOrder.map((id, i) => [id, i]));
  const last = selectionOrder.length;
  return operandsOf(context).sort((a, b) => (rank.get(a.id) ?? last) - (rank.get(b.id) ?? last));
}

export type LayoutCommandId =
  | "align-top"
  | "align-bottom"
  | "align-left"
  | "align-right"
  | "match-size"
  | "match-size-max"
  | "distribute"
  | "toggle-arrangement";

const COMMANDS: Record<LayoutCommandId, (context: LayoutContext) => boolean> = {
  "align-top": (context) => alignSelectedNodes("top", context),
  "align-bottom": (context) => alignSelectedNodes("bottom", context),
  "align-left": (context) => alignSelectedNodes("left", context),
  "align-right": (context) => alignSelectedNodes("right", context),
  "match-size": (context) => matchSelectedSize("min", context),
  "match-size-max": (context) => matchSelectedSize("max", context),
  distribute: distributeSelectedNodes,
  "toggle-arrangement": toggleSelectedArrangement,
};

/** Runs a layout command on the selection, as one undo step when anything moves. */
export function runLayoutCommand(id: LayoutCommandId, context: LayoutContext = pageLayoutContext()): void {
  COMMANDS[id](context);
}
