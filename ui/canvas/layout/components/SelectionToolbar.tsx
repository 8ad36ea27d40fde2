// The selection toolbar as the canvas view mounts it inside the canvas component: it follows the
// canvas store's selection and the viewport. It is drawn into the canvas element, above the nodes
// and below the canvas's own controls and panels, and is cut at the canvas's edges.

import { useOptionsStore, useViewport } from "@xyflow/react";
import { useMemo } from "react";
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
      multiple={warrantsToolbar(items)}
      lock={flagToggleFor(selected, "locked")}
      hide={flagToggleFor(selected, "hidden")}
      {...PAGE_ACTIONS}
    />,
    canvasElement,
  );
}
