// The tools as the page runs them: on the page's canvas store, the shown workflow and the page's
// connection to the agent.

import { canvasStore, currentCanvasView, isWindowClosing, publishedViewport } from "@/canvas";
import { showToast } from "@/widgets";
import { getCurrentWorkflowId } from "@/workflows";
import { runAgentTool, type ToolAnswers, type ToolDeps } from "../agentTools";
import { nodeReference } from "../model/nodeReference";
import { CanvasRects } from "../model/placement";
import { agentTokenTotals } from "../store/tokenTotals";
import { pageScripts } from "./pageScripts";

// Calls that arrive together run in one task: the canvas then redraws once for all of them, where
// a redraw after each call of a burst would take seconds on a large canvas.
const waiting: (() => Promise<void> | void)[] = [];

function runAll(): void {
  for (const call of waiting.splice(0)) {
    try {
      call()?.catch(() => {});
    } catch {
      // A fault in one tool must not keep the others from running.
    }
  }
}

const rects = new CanvasRects();

export const editingRefusedMessage = (label: string) => `「${label}」正在编辑，AI 的这次修改没有写入；编辑结束后可让 AI 重试`;

/** A canvas view is shown and the store holds its workflow (not the one shown before, while it loads). */
function canvasOpen(): boolean {
  const view = currentCanvasView();
  return view !== null && view.workflowId === canvasStore.getState().workflowId;
}

export function runPageTool(name: unknown, toolCallId: unknown, answer: boolean, args: unknown, answers: ToolAnswers): void {
  const deps: ToolDeps = {
    store: canvasStore,
    canvasOpen,
    windowClosing: isWindowClosing,
    viewport: () => publishedViewport.getState(),
    rects,
    workflowId: getCurrentWorkflowId,
    scripts: pageScripts,
    answers,
    editingRefused: (node) => showToast("info", editingRefusedMessage(nodeReference(node).label)),
    tokens: agentTokenTotals,
  };
  waiting.push(() => runAgentTool(name, toolCallId, answer, args, deps));
  if (waiting.length === 1) setTimeout(runAll, 0);
}
