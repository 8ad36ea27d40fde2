// Canvas saves go to the workflow index: the entry must exist, and each save moves its update time.
// A document that did not come from its canvas file is refused.

import { hasWorkflow, saveWorkflow, saveWorkflowAsync, setWorkflowStats } from "@/workflows";
import type { CanvasSaveTarget } from "../file/autosave";
import { canvasFileNotOpenMessage } from "./canvasFileAccess";
import { isDocumentFromFile } from "./documentSource";

export const workflowIndexSaveTarget: CanvasSaveTarget = {
  hasWorkflow,
  saveRefusal: (workflowId) => (isDocumentFromFile(workflowId) ? null : canvasFileNotOpenMessage(workflowId)),
  saveWorkflow,
  saveWorkflowAsync,
  setWorkflowStats,
};
