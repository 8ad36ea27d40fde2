// The selection toolbar as the canvas view mounts it inside the canvas component: it follows the
// canvas store's selection, the viewport and the canvas element's place in the window.

import { useOptionsStore, useViewport } from "@xyflow/react";
import { useEffect, useMemo, useReducer } from "react";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { useCanvasStore } from "../../components/useCanvasStore";
import { canvasViewSettings } from "../../view/wiring/viewSettings";
import { groupSelectedNodes } from "../grouping";
import { arrangeSelectedNodes } from "../layoutCommands";
import { flagToggleFor } from "../model/selectionFlags";
import { boundsOf, selectionItems, toScreen, warrantsToolbar } from "../model/selectionItems";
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
  const drawingBox = useOptionsStore((state) => state.userSelectionActive);
  const canvasElement = useOptionsStore((state) => state.domNode);
  const viewport = useViewport();
  useRedrawOnWindowLayout();

  const selected = useMemo(() => nodes.filter((node) => node.selected === true), [nodes]);
  const items = useMemo(() => selectionItems(nodes), [nodes]);
  if (drawingBox || items.length === 0 || !canvasElement) return null;

  const { left, top } = canvasElement.getBoundingClientRect();
  const frame = toScreen(boundsOf(items), viewport, { left, top });
  return createPortal(
    <SelectionToolbarView
      frame={frame}
      multiple={warrantsToolbar(items)}
      lock={flagToggleFor(selected, "locked")}
      hide={flagToggleFor(selected, "hidden")}
      {...PAGE_ACTIONS}
    />,
    document.body,
  );
}

/** Redraws when the window is resized or anything in it scrolls, which may move the canvas element. */
function useRedrawOnWindowLayout(): void {
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  useEffect(() => {
    window.addEventListener("resize", redraw);
    window.addEventListener("scroll", redraw, true);
    return () => {
      window.removeEventListener("resize", redraw);
      window.removeEventListener("scroll", redraw, true);
    };
  }, []);
}
