// The page elements of a running drag, moved directly. Telling the component that a node moved
// redraws the node's wrapper and every edge of the node through the renderer, each move; that
// costs more than the page then takes to draw them. Instead the dragged wrappers take the
// component's own transform for their new place, an edge between two dragged nodes keeps its curve
// and is shifted by the distance its nodes travelled together since the curve was drawn, and only
// an edge whose curve changes (one dragged end, or ends held apart inside their groups) is drawn
// again by the component.
//
// What the component draws later stays right: it places a wrapper from the same positions, and
// an edge it draws again (found by its new curve) is shifted from then on. When the drag ends the
// shifts go and the component draws the edges at the dropped positions.

import type { InternalNode, ReactFlowStoreApi } from "@xyflow/react";
import type { XY } from "../model/types";

/**
 * An edge between two dragged nodes: its drawn group, and where its two nodes stood when its curve
 * was drawn.
 */
interface ShiftedEdge {
  element: SVGGElement;
  source: string;
  target: string;
  drawnAt: { source: XY; target: XY };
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

  const at = (id: string): XY | undefined => absoluteOf(stores.nodesStore.getState().nodeLookup.get(id));

  /**
   * Shifts the edge by the distance its nodes travelled since its curve was drawn; answers false,
   * with no shift, when they travelled apart (each held inside its own group) and the curve changed.
   */
  const shift = (edge: ShiftedEdge): boolean => {
    const [source, target] = [at(edge.source), at(edge.target)];
    if (!source || !target) return false;
    const dx = source.x - edge.drawnAt.source.x;
    const dy = source.y - edge.drawnAt.source.y;
    const rigid = target.x - edge.drawnAt.target.x === dx && target.y - edge.drawnAt.target.y === dy;
    if (!rigid || (dx === 0 && dy === 0)) edge.element.removeAttribute("transform");
    else edge.element.setAttribute("transform", `translate(${dx} ${dy})`);
    return rigid;
  };

  // The component drew a shifted edge's curve again: it stands where its nodes are now.
  const redraws = new MutationObserver((records) => {
    for (const record of records) {
      const group = (record.target as Element).closest?.(".react-flow__edge");
      const edge = group instanceof SVGGElement ? shifted.get(group.dataset.id ?? "") : undefined;
      if (!edge || edge.element !== group) continue;
      edge.drawnAt = { source: at(edge.source) ?? edge.drawnAt.source, target: at(edge.target) ?? edge.drawnAt.target };
      shift(edge);
    }
  });
  if (root) redraws.observe(root, { subtree: true, attributeFilter: ["d"] });

  const place = (moved: ReadonlyMap<string, XY>, before: ReadonlyMap<string, XY>): string[] => {
    const { connectionLookup } = stores.edgesStore.getState();
    const redraw: string[] = [];
    const seen = new Set<string>();
    for (const [id, position] of moved) {
      const wrapper = lookUp(`node:${id}`, wrapperSelector(id));
      if (wrapper instanceof HTMLElement) wrapper.style.transform = wrapperTransform(position);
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
          // Drawn before this move: where its nodes stood then.
          const [sourceAt, targetAt] = [before.get(source) ?? at(source), before.get(target) ?? at(target)];
          if (!sourceAt || !targetAt) continue;
          edge = { element, source, target, drawnAt: { source: sourceAt, target: targetAt } };
          shifted.set(edgeId, edge);
        }
        if (!shift(edge)) redraw.push(edgeId);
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
