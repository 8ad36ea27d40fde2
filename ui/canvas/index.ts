// The canvas: its document model, the page's canvas store with its history, the canvas file's
// save and load, and their wiring to the page's stores and native commands.
export type { CanvasDocument, CanvasEdge, CanvasNode, MediaRef, NodeData, TextKind, XY } from "./model/types";
export { createCanvasStore, canvasStore, selectCanUndo, selectCanRedo } from "./store/canvasStore";
export type { CanvasStore, CanvasStoreState } from "./store/canvasStore";
export { useCanvasStore } from "./components/useCanvasStore";
export { HistoryPanel } from "./components/HistoryPanel";
export { pageMediaRegisters, startPageAutosave, pageAutosave, openWorkflowInCanvas, loadWorkflowManifests } from "./wiring";
export { computeWorkflowStats, pickCover } from "./file/workflowStats";
export { parseManifest } from "./file/manifest";
