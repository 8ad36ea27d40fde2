// Layout and grouping of the selected nodes: the commands, and the toolbar that offers them.

export {
  alignSelectedNodes,
  arrangeSelectedNodes,
  distributeSelectedNodes,
  matchSelectedSize,
  runLayoutCommand,
  toggleSelectedArrangement,
} from "./layoutCommands";
export type { LayoutCommandId } from "./layoutCommands";
export type { AlignSide, SizeMatch } from "./model/align";
export type { Arrangement } from "./model/arrange";
export { groupSelectedNodes, ungroupGroup } from "./grouping";
export { handleToggleHideSelection, handleToggleLockSelection } from "./selectionToggles";
export { flagToggleFor } from "./model/selectionFlags";
export type { FlagToggle } from "./model/selectionFlags";
export type { LayoutContext } from "./layoutContext";
export { SelectionToolbar } from "./components/SelectionToolbar";
