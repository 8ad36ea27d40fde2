// The panel hangs under its node. Where the canvas's bottom edge would cut it there, it opens above
// the node instead (over the node's title and the room the selection toolbar takes there); where
// neither side has the room, or the canvas's side edges cut it, it is shifted back inside, 10 px
// clear of the right and bottom edges as the canvas's menus are. Measured again after every drawing
// and whenever the viewport moves, before the frame is painted.

import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { useViewportStore } from "@xyflow/react";
import { placeInside, popupSide } from "@/widgets";
import { useCanvasArea } from "../../../frame";

/** The room kept between the panel and the canvas's right and bottom edges. */
export const PANEL_EDGE_GAP = 10;
/** Above its node the panel leaves this much over the node's title for the selection toolbar. */
const TOOLBAR_ROOM = 44;

const SHIFT_X = "--gen-panel-shift-x";
const SHIFT_Y = "--gen-panel-shift-y";

/** The shift in the panel's transform, in canvas units (the panel's own are scaled by the zoom). */
export const PANEL_SHIFT = `translate(var(${SHIFT_X}, 0px), var(${SHIFT_Y}, 0px))`;

const shiftOf = (panel: HTMLElement, name: string) => Number.parseFloat(panel.style.getPropertyValue(name)) || 0;

/** The top of what the node draws above its box (its title), else of its box. */
function nodeTop(panel: HTMLElement): number | null {
  const node = panel.closest(".react-flow__node");
  const header = node?.querySelector(".media-node__header");
  return (header ?? node)?.getBoundingClientRect().top ?? null;
}

export function useKeptOnCanvas(panelRef: RefObject<HTMLElement | null>): void {
  const canvasArea = useCanvasArea();
  // A pan or zoom moves the panel on screen without drawing it again.
  const [, , zoom] = useViewportStore((state) => state.transform);
  const keep = useRef(() => {});
  keep.current = () => {
    const panel = panelRef.current;
    const area = canvasArea();
    const top = panel ? nodeTop(panel) : null;
    if (!panel || !area || top === null || !(zoom > 0)) return;
    const box = panel.getBoundingClientRect();
    const natural = {
      left: box.left - shiftOf(panel, SHIFT_X) * zoom,
      top: box.top - shiftOf(panel, SHIFT_Y) * zoom,
      width: box.width,
      height: box.height,
    };
    const aboveNode = { top: top - TOOLBAR_ROOM, bottom: natural.top };
    const side = popupSide("below", aboveNode, natural.height + PANEL_EDGE_GAP, area);
    const wanted = side === "below" ? natural : { ...natural, top: aboveNode.top - PANEL_EDGE_GAP - natural.height };
    const place = placeInside(wanted, area, PANEL_EDGE_GAP);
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
    window.addEventListener("resize", again);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", again);
    };
  }, [panelRef]);
}
