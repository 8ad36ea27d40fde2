import { useStore } from "zustand";
import { canvasStore, type CanvasStoreState } from "../store/canvasStore";

/** Reads the page's canvas store from a component, redrawing when the selected value changes. */
export function useCanvasStore<T>(selector: (state: CanvasStoreState) => T): T {
  return useStore(canvasStore, selector);
}
