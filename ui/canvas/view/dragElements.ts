// The page elements of a running drag, moved directly. Telling the component that a node moved
// redraws the node's wrapper and every edge of the node through the renderer, each move; that
// costs more than the page then takes to draw them. Instead the dragged wrappers take the
// component's own transform for their new place, an edge between two dragged nodes keeps its curve
// and is shifted by the distance its nodes travelled since the curve was drawn, and only an edge
// with one dragged end, whose curve changes, is drawn again by the component.
//
// What the component draws later stays right: it places a wrapper from the same positions, and
// an edge it draws again (found by its new curve) is shifted from then on. When the drag ends the
// shifts go and the component draws the edges at the dropped positions.

import type { InternalNode, ReactFlowStoreApi } from "@xyflow/react";
import type { XY } from "../model/types";

/** An edge between two dragged nodes: its drawn group, and where its source stood when its curve was drawn. */
interface ShiftedEdge {
  element: SVGGElement;
  drawnAt: XY;
  source: string;
}

export interface DragElements {
  /**
   * Places the moved nodes' wrappers and edges after the component's node lookup took the move;
   * `before` holds where each moved node stood before it. Answers the edges to draw again.
   */
  place(moved: ReadonlyMap<string, XY>, before: ReadonlyMap<string, XY>): string[];
  /** Forgets the elements found so far: the component has drawn its lists again since. */
  recounted(): void;
  /** Takes every shift away. */
  end(): void;
}

const wrapperSelector = (id: string) => `.react-flow__node[data-id="${CSS.escape(id)}"]`;
const edgeSelector = (id: string) => `.react-flow__edge[data-id="${CSS.escape(id)}"]`;

/** The component's transform of a node wrapper. */
export const wrapperTransform = ({ x, y }: XY): string => `translate(${x}px,${y}px)`;

const absoluteOf = (node: InternalNode | undefined): XY | undefined => node?.internals.positionAbsolute;

export function createDragElements(stores: ReactFlowStoreApi): DragElements {
  const root = stores.optionsStore.getState().domNode;
  // Elements looked up since the last count: null for what the component does not draw.
  const found = new Map<string, Element | null>();
  const shifted = new Map<string, ShiftedEdge>();

  const lookUp = (key: string, selector: string): Element | null => {
    let element = found.get(key);
    if (element === undefined || (element && !element.isConnected)) {
      element = root?.querySelector(selector) ?? null;
      found.set(key, element);
    }
    return element;
  };

  const sourceAt = (id: string): XY | undefined => absoluteOf(stores.nodesStore.getState().nodeLookup.get(id));

  const shift = (edge: ShiftedEdge) => {
    const now = sourceAt(edge.source);
    if (!now) return;
    const dx = now.x - edge.drawnAt.x;
    const dy = now.y - edge.drawnAt.y;
    if (dx === 0 && dy === 0) edge.element.removeAttribute("transform");
    else edge.element.setAttribute("transform", `translate(${dx} ${dy})`);
  };

  // The component drew a shifted edge's curve again: it stands where its nodes are now.
  const redraws = new MutationObserver((records) => {
    for (const record of records) {
      const group = (record.target as Element).closest?.(".react-flow__edge");
      const edge = group instanceof SVGGElement ? shifted.get(group.dataset.id ?? "") : undefined;
      if (!edge || edge.element !== group) continue;
      edge.drawnAt = sourceAt(edge.source) ?? edge.drawnAt;
      shift(edge);
    }
  });
  if (root) redraws.observe(root, { subtree: true, attributeFilter: ["d"] });

  const place = (moved: ReadonlyMap<string, XY>, before: ReadonlyMap<string, XY>): string[] => {
    const { connectionLookup } = stores.edgesStore.getState();
    const redraw: string[] = [];
    const seen = new Set<string>();
    for (const [id, at] of moved) {
      const wrapper = lookUp(`node:${id}`, wrapperSelector(id));
      if (wrapper instanceof HTMLElement) wrapper.style.transform = wrapperTransform(at);
      for (const { edgeId, source, target } of connectionLookup.get(id)?.values() ?? []) {
        if (seen.has(edgeId)) continue;
        seen.add(edgeId);
        if (!moved.has(source) || !moved.has(target)) {
          redraw.push(edgeId);
          continue;
        }
        const element = lookUp(`edge:${edgeId}`, edgeSelector(edgeId));
        if (!(element instanceof SVGGElement)) continue;
        let edge = shifted.get(edgeId);
        if (edge?.element !== element) {
          // Drawn before this move: where its source stood then.
          const drawnAt = before.get(source) ?? sourceAt(source);
          if (!drawnAt) continue;
          edge = { element, drawnAt, source };
          shifted.set(edgeId, edge);
        }
        shift(edge);
      }
    }
    return redraw;
  };

  return {
    place,
    recounted: () => found.clear(),
    end: () => {
      redraws.disconnect();
      for (const { element } of shifted.values()) element.removeAttribute("transform");
      shifted.clear();
      found.clear();
    },
  };
}
