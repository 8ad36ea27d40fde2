// The two text nodes being compared, chosen from the selection.

import { createStore } from "zustand/vanilla";
import type { CanvasNode } from "@/canvas";

export const comparePair = createStore<{ pair: readonly [string, string] | null }>()(() => ({ pair: null }));

/** The pair when exactly two nodes are selected and both are text nodes, in the order they were selected. */
export function compareCandidates(nodes: readonly CanvasNode[], selectionOrder: readonly string[]): [string, string] | null {
  const selected = nodes.filter((node) => node.selected === true);
  if (selected.length !== 2 || selected.some((node) => node.type !== "text")) return null;
  const rank = (id: string) => {
    const at = selectionOrder.indexOf(id);
    return at < 0 ? Number.MAX_SAFE_INTEGER : at;
  };
  const [a, b] = [...selected].sort((x, y) => rank(x.id) - rank(y.id));
  return [a!.id, b!.id];
}
