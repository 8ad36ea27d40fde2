// Canvas saves go to the workflow index: the entry must exist, and each save moves its update time.
// A document that did not come from its canvas file is refused, and so is a repaired one whose
// file as it was could not be kept. The index's operations belong to the projects above the
// canvas: the page's start hands them over.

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

/** The workflow index's operations a save goes through. */
export type WorkflowIndexSaves = Omit<CanvasSaveTarget, "saveRefusal">;

let indexSaves: WorkflowIndexSaves | null = null;

export function setWorkflowIndexSaves(saves: WorkflowIndexSaves): void {
  indexSaves = saves;
}

function handedOver(): WorkflowIndexSaves {
  if (indexSaves === null) throw new Error("the workflow index was not handed to the canvas's saves");
  return indexSaves;
}

export const workflowIndexSaveTarget: CanvasSaveTarget = {
  hasWorkflow: (workflowId) => handedOver().hasWorkflow(workflowId),
  saveRefusal,
  saveWorkflow: (workflowId, document) => handedOver().saveWorkflow(workflowId, document),
  saveWorkflowAsync: (workflowId, document) => handedOver().saveWorkflowAsync(workflowId, document),
  setWorkflowStats: (workflowId, stats, cover) => handedOver().setWorkflowStats(workflowId, stats, cover),
};
