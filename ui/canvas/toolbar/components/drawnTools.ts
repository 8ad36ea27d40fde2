// The canvas's own tools as drawn, for what keeps off them: their elements, to measure and to
// watch, and whether the minimap is shown, which adds a tool without resizing any other.

import { useStore } from "zustand";
import { canvasViewSettings } from "../../view/wiring/viewSettings";
import { CANVAS_TOOLS } from "../model/toolPlaces";

export interface DrawnTools {
  rail: Element | null;
  corner: Element[];
}

/** The tools of the canvas view that holds `inside`. */
export function drawnTools(inside: Element): DrawnTools {
  const view = inside.closest(".canvas-view");
  return { rail: view?.querySelector(CANVAS_TOOLS.rail) ?? null, corner: view ? [...view.querySelectorAll(CANVAS_TOOLS.corner)] : [] };
}

/** Hook: whether the minimap is shown; what keeps off the tools places itself again when it changes. */
export function useMinimapShown(): boolean {
  return useStore(canvasViewSettings, (settings) => settings.showMinimap);
}
