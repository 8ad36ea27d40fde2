// The tools as the page runs them: on the page's canvas store, the shown workflow and the page's
// connection to the agent.

import { canvasStore, publishedViewport } from "@/canvas";
import { getCurrentWorkflowId } from "@/workflows";
import { runAgentTool, type ToolAnswers } from "../agentTools";
import { agentTokenTotals } from "../store/tokenTotals";
import { pageScripts } from "./pageScripts";

export function runPageTool(name: unknown, toolCallId: unknown, answer: boolean, args: unknown, answers: ToolAnswers): void {
  const deps = {
    store: canvasStore,
    viewport: () => publishedViewport.getState(),
    workflowId: getCurrentWorkflowId,
    scripts: pageScripts,
    answers,
    tokens: agentTokenTotals,
  };
  void runAgentTool(name, toolCallId, answer, args, deps).catch(() => {});
}
