// The canvas's own tools as drawn, for what keeps off them: their elements, to measure and to
// watch, the canvas they leave to a popup, and whether the minimap is shown, which adds a tool
// without resizing any other.

import { useStore } from "zustand";
import type { PopupBounds } from "@/widgets";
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

/** What a popup drawn on the canvas keeps inside: the canvas's box, clear of the tools in its corner, which are drawn over it. */
export function canvasPopupBounds(canvas: Element): PopupBounds {
  const { top, bottom } = canvas.getBoundingClientRect();
  return { top, bottom, covers: drawnTools(canvas).corner.map((tool) => tool.getBoundingClientRect()) };
}

/** Hook: whether the minimap is shown; what keeps off the tools places itself again when it changes. */
export function useMinimapShown(): boolean {
  return useStore(canvasViewSettings, (settings) => settings.showMinimap);
}
