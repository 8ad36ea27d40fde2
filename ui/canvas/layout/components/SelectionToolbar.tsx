// The selection toolbar as the canvas view mounts it inside the canvas component: it follows the
// canvas store's selection and the viewport. It is drawn into the canvas element, above the nodes
// and below the canvas's own controls and panels; the element cuts what crosses its edges, so the
// toolbar keeps inside it, clear of the tools drawn over its left edge and in its corner.

import { useOptionsStore, useViewport, useViewportStore } from "@xyflow/react";
import { useLayoutEffect, useMemo, useState } from "react";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { useCanvasStore } from "../../components/useCanvasStore";
import { liveDrag } from "../../store/liveDrag";
import { drawnTools, useMinimapShown } from "../../toolbar/components/drawnTools";
import { canvasViewSettings } from "../../view/wiring/viewSettings";
import { groupSelectedNodes } from "../grouping";
import { arrangeSelectedNodes } from "../layoutCommands";
import { flagToggleFor } from "../model/selectionFlags";
import { absolutePositionsOf } from "../model/geometry";
import { boundsOf, itemsInDrag, selectionItems, toScreen, warrantsToolbar } from "../model/selectionItems";
import type { Area, Box } from "../model/toolbarPlacement";
import { handleToggleHideSelection, handleToggleLockSelection } from "../selectionToggles";
import { SelectionToolbarView, type SelectionToolbarActions } from "./SelectionToolbarView";
import "./selectionToolbar.css";

const PAGE_ACTIONS: SelectionToolbarActions = {
  onArrange: (arrangement) => void arrangeSelectedNodes(arrangement),
  onGroup: () => void groupSelectedNodes(),
  onToggleLock: () => handleToggleLockSelection(),
  onToggleHide: () => handleToggleHideSelection(),
};

/** Drawn inside the canvas element, the frame and toolbar are placed from its top-left corner. */
const CANVAS_ORIGIN = { left: 0, top: 0 };

export function SelectionToolbar() {
  const shown = useStore(canvasViewSettings, (settings) => settings.showSelectionUi);
  return shown ? <SelectionOverlay /> : null;
}

function SelectionOverlay() {
  const nodes = useCanvasStore((state) => state.nodes);
  // The frame follows a running drag, which reaches the document only when it ends.
  const livePositions = useStore(liveDrag, (state) => state.positions);
  const drawingBox = useOptionsStore((state) => state.userSelectionActive);
  const canvasElement = useOptionsStore((state) => state.domNode);
  const viewport = useViewport();
  const area = useClearArea(canvasElement);

  const selected = useMemo(() => nodes.filter((node) => node.selected === true), [nodes]);
  const stored = useMemo(() => ({ items: selectionItems(nodes), absolute: absolutePositionsOf(nodes) }), [nodes]);
  const items = useMemo(() => itemsInDrag(stored.items, livePositions, stored.absolute), [stored, livePositions]);
  if (drawingBox || items.length === 0 || !canvasElement) return null;

  const frame = toScreen(boundsOf(items), viewport, CANVAS_ORIGIN);
  // The document keeps the dragged items where the drag began until it ends.
  const dragStart = livePositions.size > 0 ? toScreen(boundsOf(stored.items), viewport, CANVAS_ORIGIN) : null;
  return createPortal(
    <SelectionToolbarView
      frame={frame}
      dragStart={dragStart}
      area={area}
      multiple={warrantsToolbar(items)}
      lock={flagToggleFor(selected, "locked")}
      hide={flagToggleFor(selected, "hidden")}
      {...PAGE_ACTIONS}
    />,
    canvasElement,
  );
}

const NO_TOOLS = { left: 0, corner: [] as Box[] };

/**
 * The part of the canvas element that the tools over its left edge leave clear, and the tools in
 * its corner, in its own coordinates. Measured again when the element or a tool changes size, the
 * window is resized or the minimap comes or goes; not on every frame, so a drag never waits for a
 * layout.
 */
function useClearArea(canvasElement: HTMLElement | null): Area {
  const width = useViewportStore((state) => state.width);
  const height = useViewportStore((state) => state.height);
  const minimapShown = useMinimapShown();
  const [tools, setTools] = useState(NO_TOOLS);
  // Measured before the first painting, so the toolbar never shows under the tools.
  useLayoutEffect(() => {
    if (!canvasElement) return;
    const { rail, corner } = drawnTools(canvasElement);
    const measure = () => {
      const origin = canvasElement.getBoundingClientRect();
      const inCanvas = (tool: Element): Box => {
        const box = tool.getBoundingClientRect();
        return { left: box.left - origin.left, top: box.top - origin.top, right: box.right - origin.left, bottom: box.bottom - origin.top };
      };
      const next = { left: rail ? Math.max(0, inCanvas(rail).right) : 0, corner: corner.map(inCanvas) };
      setTools((old) => (JSON.stringify(old) === JSON.stringify(next) ? old : next));
    };
    measure();
    const observer = new ResizeObserver(measure);
    for (const element of [canvasElement, rail, ...corner]) if (element) observer.observe(element);
    window.addEventListener("resize", measure);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, [canvasElement, minimapShown]);
  return useMemo(() => ({ left: tools.left, top: 0, right: width, bottom: height, corner: tools.corner }), [tools, width, height]);
}
