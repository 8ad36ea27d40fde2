// Canvas saves go to the workflow index: the entry must exist, and each save moves its update time.
// A document that did not come from its canvas file is refused, and so is a repaired one whose
// file as it was could not be kept.

import { hasWorkflow, saveWorkflow, saveWorkflowAsync, setWorkflowStats } from "@/workflows";
import type { CanvasSaveTarget } from "../file/autosave";
import { canvasFileNotOpenMessage } from "./canvasFileAccess";
import { isDocumentFromFile, isOriginalKept } from "./documentSource";

export function originalNotKeptMessage(workflowId: string): string {
  return `画布文件原样未能另存，修复后的画布不会写入: ${workflowId}`;
}

function saveRefusal(workflowId: string): string | null {
  if (!isDocumentFromFile(workflowId)) return canvasFileNotOpenMessage(workflowId);
  if (!isOriginalKept(workflowId)) return originalNotKeptMessage(workflowId);
  return null;
}

export const workflowIndexSaveTarget: CanvasSaveTarget = {
  hasWorkflow,
  saveRefusal,
  saveWorkflow,
  saveWorkflowAsync,
  setWorkflowStats,
};
