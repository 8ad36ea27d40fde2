// Which nodes draw their full contents, from the zoom and the viewport, switched a few per frame.
export { createDetailScheduler, zoomBand } from "./store/detailScheduler";
export type { CanvasSnapshot, DetailNode, DetailScheduler, ZoomBand } from "./store/detailScheduler";
export { pageDetail } from "./pageDetail";
export { useNodeDetail } from "./components/useNodeDetail";
export { useSettledNodeDetail } from "./components/useSettledNodeDetail";
export { DetailLevels } from "./components/DetailLevels";
