// The canvas: its document model, the page's canvas store with its history, the canvas file's
// save and load, and their wiring to the page's stores and native commands.
import { lazy } from "react";
export type { CanvasDocument, CanvasEdge, CanvasNode, MediaRef, NodeData, TextKind, TextNodeData, XY } from "./model/types";
export { createCanvasStore, canvasStore, selectCanUndo, selectCanRedo } from "./store/canvasStore";
export type { CanvasStore, CanvasStoreState } from "./store/canvasStore";
export { useCanvasStore } from "./components/useCanvasStore";
export { HistoryPanel } from "./components/HistoryPanel";
export { pageMediaRegisters, startPageAutosave, pageAutosave, openWorkflowInCanvas, loadWorkflowManifests } from "./wiring";
export { computeWorkflowStats, pickCover } from "./file/workflowStats";
export { parseManifest } from "./file/manifest";
export { currentCanvasView, subscribeCanvasView } from "./view/viewApi";
export type { CanvasViewApi } from "./view/viewApi";
export { publishedViewport } from "./view/viewportPublication";
export type { PublishedViewport } from "./view/viewportPublication";
export { registerNodeBody } from "./view/nodes/nodeBodies";
export { readScriptText } from "./wiring";
export { copyTextToClipboard, copyFileToClipboard } from "./clipboard";
export { openMenu, closeMenu, useOpenMenu } from "./view/menus/menuFamily";
export { ViewMenu, MenuEntry, MenuDivider } from "./view/menus/ViewMenu";
export { registerCanvasLayer } from "./view/canvasLayers";
export { showInTitleBarCentre, hideTitleBarCentre } from "./view/titleBarCentre";
export { setViewHook } from "./view/viewHooks";
export { setToolbarActions } from "./toolbar";
export type { CanvasLayerProps } from "./view/canvasLayers";
export type { NodeBodyProps } from "./view/nodes/nodeBodies";
export type { CanvasViewProps, StartupCover } from "./view/CanvasView";
// Loaded on first use: the canvas component is large and only the canvas view draws it.
export const CanvasView = lazy(async () => ({ default: (await import("./view/CanvasView")).CanvasView }));
