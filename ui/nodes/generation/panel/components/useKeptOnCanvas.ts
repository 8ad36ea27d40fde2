// The panel hangs under its node, moved where the canvas's edges or tools would cut or cover it
// (`placePanel`). Measured again after every drawing, whenever the viewport moves and whenever its
// node moves (undo, redo and other store writes move the node without drawing the panel again),
// before the frame is painted.

import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { useViewportStore } from "@xyflow/react";
import { drawnTools, useMinimapShown } from "@/canvas";
import { useCanvasArea } from "../../../frame";
import { placePanel, type Edges } from "../model/placePanel";


const SHIFT_X = "--gen-panel-shift-x";
const SHIFT_Y = "--gen-panel-shift-y";

/** The shift in the panel's transform, in canvas units (the panel's own are scaled by the zoom). */
export const PANEL_SHIFT = `translate(var(${SHIFT_X}, 0px), var(${SHIFT_Y}, 0px))`;

const shiftOf = (panel: HTMLElement, name: string) => Number.parseFloat(panel.style.getPropertyValue(name)) || 0;

/** The node as drawn: its box, from the top of its title above it. */
function nodeEdges(panel: HTMLElement): Edges | null {
  const node = panel.closest(".react-flow__node");
  if (!node) return null;
  const box = node.getBoundingClientRect();
  const header = node.querySelector(".media-node__header");
  return { left: box.left, top: header?.getBoundingClientRect().top ?? box.top, right: box.right, bottom: box.bottom };
}

const edgesOf = (element: Element): Edges => element.getBoundingClientRect();

/** `remadeWhen` changes whenever the panel's element is made anew (back from fullscreen, after a selection box). */
export function useKeptOnCanvas(panelRef: RefObject<HTMLElement | null>, remadeWhen: unknown): void {
  const canvasArea = useCanvasArea();
  // A pan or zoom moves the panel on screen without drawing it again; the minimap comes and goes
  // in the canvas's corner without it either.
  const [, , zoom] = useViewportStore((state) => state.transform);
  useMinimapShown();
  const keep = useRef(() => {});
  keep.current = () => {
    const panel = panelRef.current;
    const canvas = canvasArea();
    const node = panel ? nodeEdges(panel) : null;
    if (!panel || !canvas || !node || !(zoom > 0)) return;
    const box = panel.getBoundingClientRect();
    const natural = { left: box.left - shiftOf(panel, SHIFT_X) * zoom, top: box.top - shiftOf(panel, SHIFT_Y) * zoom };
    const tools = drawnTools(panel);
    const place = placePanel(box, { canvas, node, natural, rail: tools.rail && edgesOf(tools.rail), corner: tools.corner.map(edgesOf) });
    panel.style.setProperty(SHIFT_X, `${(place.left - natural.left) / zoom}px`);
    panel.style.setProperty(SHIFT_Y, `${(place.top - natural.top) / zoom}px`);
  };
  useLayoutEffect(() => keep.current());
  useEffect(() => {
    const panel = panelRef.current;
    if (!panel) return;
    const again = () => keep.current();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(again);
    observer?.observe(panel);
    // The node's place is its element's transform: a change to it is a move, whoever made it.
    const node = panel.closest(".react-flow__node");
    const moves = node && typeof MutationObserver !== "undefined" ? new MutationObserver(again) : null;
    if (node) moves?.observe(node, { attributes: true, attributeFilter: ["style"] });
    window.addEventListener("resize", again);
    return () => {
      observer?.disconnect();
      moves?.disconnect();
      window.removeEventListener("resize", again);
    };
  }, [panelRef, remadeWhen]);
}
