// Layout and grouping of the selected nodes. (Placeholder surface: the layout module fills it.)

export type LayoutCommandId =
  | "align-top"
  | "align-bottom"
  | "align-left"
  | "align-right"
  | "match-size"
  | "match-size-max"
  | "distribute"
  | "toggle-arrangement";

/** Runs a layout command on the selection, as one undo step when anything moves. */
export function runLayoutCommand(_id: LayoutCommandId): void {}

/** The multi-selection toolbar; drawn inside the canvas component. */
export function SelectionToolbar(): null {
  return null;
}
