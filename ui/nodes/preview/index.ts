// The full-window text views: one node's preview and two nodes compared, with their reading size
// and alignment.
export { FullscreenPreview } from "./components/FullscreenPreview";
export type { FullscreenPreviewProps } from "./components/FullscreenPreview";
export { CompareHost } from "./components/CompareView";
export { openTextCompare, closeTextCompare, loadPaneText, editComparedText } from "./wiring/compareTexts";
export { compareCandidates, comparePair } from "./store/comparePair";
export { nudgeReadingFontSize, setReadingAlign, useReadingPrefs } from "./wiring/readingPrefs";
