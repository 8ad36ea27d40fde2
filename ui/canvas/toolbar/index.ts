// The left toolbar, the canvas controls, the minimap and the shortcut help.

export { LeftToolbar } from "./components/LeftToolbar";
export type { LeftToolbarProps } from "./components/LeftToolbar";
export { CanvasControls } from "./components/CanvasControls";
export { CanvasMinimap } from "./components/CanvasMinimap";
export { setToolbarActions } from "./store/toolbarActions";
export { canvasPopupBounds, drawnTools, useMinimapShown } from "./components/drawnTools";
export type { ToolbarActions } from "./store/toolbarActions";
