// The media element of a node body, kept playing while the canvas does not draw the node: see
// `keptMediaRef`. It is wanted while its workflow's canvas is shown (not after going home) and its
// node is on it, not hidden.

import { useMemo } from "react";
import { canvasStore } from "@/canvas";
import { keptMediaRef, type KeptMediaOptions } from "@/kit";

export function keptMediaKey(workflowId: string, nodeId: string): string {
  return `${workflowId}\n${nodeId}`;
}

function stillOnCanvas(workflowId: string, nodeId: string): boolean {
  const state = canvasStore.getState();
  const shown = document.querySelector(`.canvas-view[data-canvas-workflow="${CSS.escape(workflowId)}"]`) !== null;
  return shown && state.workflowId === workflowId && state.nodes.some((node) => node.id === nodeId && node.data.hidden !== true);
}

/** Hook: the ref callback of the node's media element; `keep` learns the element in use, then null. */
export function useKeptMediaRef<T extends HTMLMediaElement>(
  workflowId: string,
  nodeId: string,
  keep: (element: T | null) => void,
  options?: KeptMediaOptions,
): (element: T | null) => (() => void) | undefined {
  const sourceAtPlace = options?.sourceAtPlace ?? false;
  return useMemo(
    () => keptMediaRef<T>({ key: keptMediaKey(workflowId, nodeId), wanted: () => stillOnCanvas(workflowId, nodeId) }, keep, { sourceAtPlace }),
    [workflowId, nodeId, keep, sourceAtPlace],
  );
}
