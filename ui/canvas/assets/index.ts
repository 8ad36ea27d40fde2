// The asset library of the shown workflow.

import { createElement } from "react";
import { useStore } from "zustand";
import { AssetLibraryPanel } from "./components/AssetLibraryPanel";
import { createPanelState } from "./store/panelState";
import { pageLibraryServices } from "./wiring/pageLibrary";

export { setAssetImagePreview } from "./imagePreviewSeam";
export { setAssetVideoPlayer } from "./videoPlayerSeam";
export type { ImagePreviewSeam } from "./libraryServices";
export type { LibraryItem } from "./model/libraryItems";

const panel = createPanelState();

/** Opens the library, or closes it with its closing animation. */
export function toggleAssetLibrary(): void {
  panel.toggle();
}

/** The library is open (or opening); the toolbar shows its button pressed. */
export function useAssetLibraryOpen(): boolean {
  return useStore(panel.store, (state) => state.phase === "open");
}

/** The library's panel; drawn by the canvas view over the canvas. */
export function AssetLibrary() {
  const phase = useStore(panel.store, (state) => state.phase);
  if (phase === "closed") return null;
  return createElement(AssetLibraryPanel, { services: pageLibraryServices, closing: phase === "closing", onClose: panel.close });
}
