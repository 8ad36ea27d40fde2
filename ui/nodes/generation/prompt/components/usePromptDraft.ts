// The prompt being edited in a panel: follows the node's stored prompt, lands in the node as it is
// typed (unrecorded, so that the autosave keeps it through a crash), and is stored when the panel
// commits it (blur, generate, translate) and when the panel goes away: the typing since the last
// commit is then one undo step.

import { useCallback, useEffect, useRef, useState } from "react";
import { beginDraftEdit, canvasStore, useCanvasStore, type CanvasNode, type DraftEdit } from "@/canvas";
import { pacedCall } from "@/kit";
import { DRAFT_DELAY_MS, DRAFT_MAX_WAIT_MS } from "@/widgets";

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
  /**
   * The typing not yet committed: from its first key it holds the node's prompt, which other writers
   * (the agent) then leave alone, and it lands in the node as it goes.
   */
  const typing = useRef<{ nodeId: string; edit: DraftEdit } | null>(null);
  const typingEdit = useCallback(() => {
    const { workflowId: workflow, nodeId: id } = latest.current;
    if (canvasStore.getState().workflowId !== workflow) return null;
    if (typing.current?.nodeId !== id) {
      typing.current?.edit.release();
      typing.current = { nodeId: id, edit: beginDraftEdit(canvasStore, id, ["prompt"]) };
    }
    return typing.current;
  }, []);

  const [landing] = useState(() =>
    pacedCall(
      () => {
        const { nodeId: id, text } = latest.current;
        const typed = typingEdit();
        if (!typed) return;
        // The node then holds the text typed: no change from elsewhere to follow.
        setDraft((previous) => (previous.nodeId === id ? { ...previous, stored: text } : previous));
        typed.edit.draft({ prompt: text });
      },
      DRAFT_DELAY_MS,
      DRAFT_MAX_WAIT_MS,
    ),
  );

  const setText = useCallback((text: string) => {
    latest.current = { ...latest.current, text };
    setDraft((previous) => ({ ...previous, text }));
    typingEdit();
    landing.request();
  }, [landing, typingEdit]);
  const commit = useCallback(() => {
    const { workflowId: workflow, nodeId: id, text } = latest.current;
    landing.cancel();
    const landed = typing.current;
    typing.current = null;
    if (landed?.nodeId === id && canvasStore.getState().workflowId === workflow) {
      landed.edit.finish({ prompt: text });
    } else {
      landed?.edit.release();
      storePrompt(workflow, id, text);
    }
    return text;
  }, [landing]);

  useEffect(() => () => void commit(), [commit]);

  return { text: current.text, setText, commit };
}
