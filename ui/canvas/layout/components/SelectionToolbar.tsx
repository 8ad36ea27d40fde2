// The selection toolbar as the canvas view mounts it inside the canvas component: it follows the
// canvas store's selection, the viewport and the canvas element's place in the window.

import { useOptionsStore, useViewport } from "@xyflow/react";
import { useEffect, useMemo, useState } from "react";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { useCanvasStore } from "../../components/useCanvasStore";
import { liveDrag } from "../../store/liveDrag";
import { canvasViewSettings } from "../../view/wiring/viewSettings";
import { groupSelectedNodes } from "../grouping";
import { arrangeSelectedNodes } from "../layoutCommands";
import { flagToggleFor } from "../model/selectionFlags";
import { absolutePositionsOf } from "../model/geometry";
import { boundsOf, itemsInDrag, selectionItems, toScreen, warrantsToolbar } from "../model/selectionItems";
import { handleToggleHideSelection, handleToggleLockSelection } from "../selectionToggles";
import { SelectionToolbarView, type SelectionToolbarActions } from "./SelectionToolbarView";
import "./selectionToolbar.css";

const PAGE_ACTIONS: SelectionToolbarActions = {
  onArrange: (arrangement) => void arrangeSelectedNodes(arrangement),
  onGroup: () => void groupSelectedNodes(),
  onToggleLock: () => handleToggleLockSelection(),
  onToggleHide: () => handleToggleHideSelection(),
};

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
  const offset = useWindowOffset(canvasElement);

  const selected = useMemo(() => nodes.filter((node) => node.selected === true), [nodes]);
  const stored = useMemo(() => ({ items: selectionItems(nodes), absolute: absolutePositionsOf(nodes) }), [nodes]);
  const items = useMemo(() => itemsInDrag(stored.items, livePositions, stored.absolute), [stored, livePositions]);
  if (drawingBox || items.length === 0 || !offset) return null;

  const frame = toScreen(boundsOf(items), viewport, offset);
  // The document keeps the dragged items where the drag began until it ends.
  const dragStart = livePositions.size > 0 ? toScreen(boundsOf(stored.items), viewport, offset) : null;
  return createPortal(
    <SelectionToolbarView
      frame={frame}
      dragStart={dragStart}
      multiple={warrantsToolbar(items)}
      lock={flagToggleFor(selected, "locked")}
      hide={flagToggleFor(selected, "hidden")}
      {...PAGE_ACTIONS}
    />,
    document.body,
  );
}

interface Offset {
  left: number;
  top: number;
}

/**
 * Where the element stands in the window, measured again when the window is resized, anything in it
 * scrolls or the element changes size (a panel docking beside the canvas); not on every frame, so
 * a drag never waits for a layout.
 */
function useWindowOffset(element: Element | null): Offset | null {
  const [offset, setOffset] = useState<Offset | null>(null);
  useEffect(() => {
    if (!element) return;
    const measure = () => {
      const { left, top } = element.getBoundingClientRect();
      setOffset((old) => (old && old.left === left && old.top === top ? old : { left, top }));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    window.addEventListener("resize", measure);
    window.addEventListener("scroll", measure, true);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", measure);
      window.removeEventListener("scroll", measure, true);
    };
  }, [element]);
  return element ? offset : null;
}
