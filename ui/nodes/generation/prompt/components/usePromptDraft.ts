// The prompt being edited in a panel: follows the node's stored prompt, and is stored when the
// panel commits it (blur, generate, translate) and when the panel goes away.

import { useCallback, useEffect, useRef, useState } from "react";
import { canvasStore, useCanvasStore, type CanvasNode } from "@/canvas";

export interface PromptDraft {
  text: string;
  setText: (text: string) => void;
  /** Stores the text as the node's prompt when it differs; answers the text. */
  commit: () => string;
}

export function storedPromptOf(node: CanvasNode | undefined): string {
  return typeof node?.data.prompt === "string" ? node.data.prompt : "";
}

/** Writes the prompt to the node, unless the canvas now shows another workflow or it is unchanged. */
export function storePrompt(workflowId: string, nodeId: string, text: string): void {
  const state = canvasStore.getState();
  if (state.workflowId !== workflowId) return;
  const node = state.nodes.find((candidate) => candidate.id === nodeId);
  if (node && storedPromptOf(node) !== text) state.updateNodeData(nodeId, { prompt: text });
}

export function usePromptDraft(nodeId: string): PromptDraft {
  const stored = useCanvasStore((state) => storedPromptOf(state.nodes.find((node) => node.id === nodeId)));
  const workflowId = useCanvasStore((state) => state.workflowId);
  const [draft, setDraft] = useState({ nodeId, stored, text: stored });
  let current = draft;
  if (draft.nodeId !== nodeId || draft.stored !== stored) {
    current = { nodeId, stored, text: stored };
    setDraft(current);
  }
  const latest = useRef({ workflowId, nodeId, text: current.text });
  latest.current = { workflowId, nodeId, text: current.text };

  const setText = useCallback((text: string) => {
    latest.current = { ...latest.current, text };
    setDraft((previous) => ({ ...previous, text }));
  }, []);
  const commit = useCallback(() => {
    const { workflowId: workflow, nodeId: id, text } = latest.current;
    storePrompt(workflow, id, text);
    return text;
  }, []);

  useEffect(() => () => void commit(), [commit]);

  return { text: current.text, setText, commit };
}
