// The chat input's sending on the window's connection, transcript and canvas selection.

import { canvasStore, type CanvasNode } from "@/canvas";
import { showToast } from "@/widgets";
import { submitChatText, type SendOutcome } from "../store/chatSend";
import { pageAgentState } from "./pageAgentState";
import { cancelRun, sendChat } from "./sessionPort";

/** Selected canvas nodes in the order they were selected. */
export function selectedNodesInOrder(nodes: readonly CanvasNode[], selectionOrder: readonly string[]): CanvasNode[] {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  return selectionOrder.flatMap((id) => {
    const node = byId.get(id);
    return node?.selected ? [node] : [];
  });
}

export function sendChatText(text: string): SendOutcome {
  return submitChatText(text, {
    send: (typed) => {
      const { nodes, selectionOrder } = canvasStore.getState();
      return sendChat(typed, selectedNodesInOrder(nodes, selectionOrder));
    },
    append: pageAgentState.appendEntry,
    error: (message) => void showToast("error", message),
    now: () => Date.now(),
  });
}

/** Cancels the current run; answers whether there was one (the key is then not a copy). */
export function cancelCurrentRun(): boolean {
  const runId = pageAgentState.currentRunId();
  if (runId === null || runId === undefined) return false;
  try {
    cancelRun(String(runId));
  } catch {
    // A cancel that cannot be sent is dropped.
  }
  return true;
}

export function deselectNode(id: string): void {
  canvasStore.getState().applyNodeChanges([{ type: "select", id, selected: false }]);
}
