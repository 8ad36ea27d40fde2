// Canvas saves go to the workflow index: the entry must exist, and each save moves its update time.

import { hasWorkflow, saveWorkflow, saveWorkflowAsync, setWorkflowStats } from "@/workflows";
import type { CanvasSaveTarget } from "../file/autosave";

export const workflowIndexSaveTarget: CanvasSaveTarget = {
  hasWorkflow,
  saveWorkflow,
  saveWorkflowAsync,
  setWorkflowStats,
};
