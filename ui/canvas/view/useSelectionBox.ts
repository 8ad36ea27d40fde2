// What the view adds to the component's selection box: with Ctrl or ⌘ held when it starts, the
// selection from before stays selected; Space pressed while it is drawn cancels it and puts back
// the selection from when the pointer went down; hidden nodes, which the component passes over, are
// taken where they lie, so that they can be shown again. All are thin layers over the component's box.

import { useCallback, useEffect, useRef, type PointerEvent as ReactPointerEvent } from "react";
import { useReactFlowStoreApi } from "@xyflow/react";
import { spaceKey } from "@/widgets";
import { canvasStore } from "../store/canvasStore";
import type { EdgeChange } from "../store/edgeChanges";
import type { NodeChange } from "../store/nodeChanges";
import type { LayoutBox } from "../layout/model/geometry";
import { boxedIds, hiddenNodeBoxes, type PaneRect } from "./model/hiddenInBox";
import { changesToReselect, changesToSelectExactly, keepSelected, selectedIds, type SelectChange } from "./model/selectionRestore";
import { closeMenu } from "./menus/menuFamily";

interface SelectionAtPress {
  nodes: Set<string>;
  edges: Set<string>;
  /** The component's rectangle around a multi-selection was shown. */
  rectangleShown: boolean;
}

export interface SelectionBox {
  onPointerDownCapture: (event: ReactPointerEvent) => void;
  onSelectionStart: (event: { ctrlKey: boolean; metaKey: boolean }) => void;
  onSelectionEnd: () => void;
  nodeChanges: (changes: NodeChange[]) => NodeChange[];
  edgeChanges: (changes: EdgeChange[]) => EdgeChange[];
}

function currentSelection(rectangleShown: boolean): SelectionAtPress {
  const { nodes, edges } = canvasStore.getState();
  return { nodes: selectedIds(nodes), edges: selectedIds(edges), rectangleShown };
}

function reselect(kept: SelectionAtPress): void {
  const { nodes, edges, applyNodeChanges, applyEdgeChanges } = canvasStore.getState();
  applyNodeChanges(changesToReselect(nodes, kept.nodes));
  applyEdgeChanges(changesToReselect(edges, kept.edges));
}

/** The hidden nodes of the canvas when a box began, and those it takes now. */
interface HiddenUnderBox {
  boxes: LayoutBox[];
  taken: Set<string>;
  /** The box they were last taken by. */
  rect: PaneRect | null;
}

/** `partial`: the box takes nodes it only touches (Ctrl held), as the component's does. */
export function useSelectionBox(partial: boolean): SelectionBox {
  const stores = useReactFlowStoreApi();
  const atPress = useRef<SelectionAtPress | null>(null);
  const kept = useRef<SelectionAtPress | null>(null);
  const cancelled = useRef(false);
  const hidden = useRef<HiddenUnderBox | null>(null);
  const partialBox = useRef(partial);
  useEffect(() => {
    partialBox.current = partial;
  }, [partial]);

  useEffect(
    () =>
      stores.selectionStore.subscribe(({ userSelectionRect: rect }) => {
        if (!rect) {
          hidden.current = null;
          return;
        }
        const under = (hidden.current ??= { boxes: hiddenNodeBoxes(canvasStore.getState().nodes), taken: new Set(), rect: null });
        if (under.boxes.length === 0 || under.rect === rect) return;
        under.rect = rect;
        const taken = boxedIds(under.boxes, rect, stores.viewportStore.getState().transform, partialBox.current);
        const changes: SelectChange[] = [];
        for (const id of taken) if (!under.taken.has(id)) changes.push({ type: "select", id, selected: true });
        for (const id of under.taken) if (!taken.has(id) && !kept.current?.nodes.has(id)) changes.push({ type: "select", id, selected: false });
        under.taken = taken;
        if (changes.length > 0) canvasStore.getState().applyNodeChanges(changes);
      }),
    [stores],
  );

  const onPointerDownCapture = useCallback(
    (event: ReactPointerEvent) => {
      atPress.current = currentSelection(stores.optionsStore.getState().nodesSelectionActive);
      if (spaceKey().isHeld() && event.target instanceof Element && event.target.closest(".react-flow__pane")) spaceKey().noteCanvasUse();
    },
    [stores],
  );

  useEffect(
    () =>
      spaceKey().onPressClaim(() => {
        if (stores.selectionStore.getState().userSelectionRect === null) return false;
        // The component's box ends with the release; without its rectangle it selects nothing more.
        stores.selectionStore.setState({ userSelectionRect: null });
        stores.optionsStore.setState({ userSelectionActive: false });
        kept.current = null;
        cancelled.current = true;
        const before = atPress.current;
        if (before) {
          const { nodes, edges, applyNodeChanges, applyEdgeChanges } = canvasStore.getState();
          applyNodeChanges(changesToSelectExactly(nodes, before.nodes));
          applyEdgeChanges(changesToSelectExactly(edges, before.edges));
        }
        return true;
      }),
    [stores],
  );

  const onSelectionStart = useCallback((event: { ctrlKey: boolean; metaKey: boolean }) => {
    closeMenu();
    cancelled.current = false;
    kept.current = (event.ctrlKey || event.metaKey) && atPress.current ? atPress.current : null;
    if (kept.current) reselect(kept.current);
  }, []);

  const onSelectionEnd = useCallback(() => {
    if (cancelled.current) {
      cancelled.current = false;
      const rectangleShown = atPress.current?.rectangleShown ?? false;
      // The component sets its rectangle after this notice, from the box it drew.
      queueMicrotask(() => stores.optionsStore.setState({ nodesSelectionActive: rectangleShown }));
      return;
    }
    if (kept.current) reselect(kept.current);
    kept.current = null;
  }, [stores]);

  // The component's box deselects every node it does not take itself, the hidden ones it covers too.
  const nodeChanges = useCallback((changes: NodeChange[]) => {
    const afterKept = kept.current ? keepSelected(changes, kept.current.nodes) : changes;
    const taken = hidden.current?.taken;
    return taken && taken.size > 0 ? keepSelected(afterKept, taken) : afterKept;
  }, []);
  const edgeChanges = useCallback(
    (changes: EdgeChange[]) => (kept.current ? keepSelected(changes, kept.current.edges) : changes),
    [],
  );

  return { onPointerDownCapture, onSelectionStart, onSelectionEnd, nodeChanges, edgeChanges };
}
