// Writes of the panel into the shown canvas.

import { canvasStore, type NodeData } from "@/canvas";

export function nodeDataOf(nodeId: string): NodeData | undefined {
  return canvasStore.getState().nodes.find((node) => node.id === nodeId)?.data;
}

export function writeNodeData(nodeId: string, patch: Partial<NodeData>): void {
  canvasStore.getState().updateNodeData(nodeId, patch);
}

/** Kept out of the history; a node of a workflow the canvas no longer shows is left to the task manager. */
export function writeGenerating(workflowId: string, nodeId: string, generating: boolean): void {
  const canvas = canvasStore.getState();
  if (canvas.workflowId !== workflowId) return;
  const data = nodeDataOf(nodeId);
  if (data && (data.generating === true) !== generating) canvas.setDataUntracked(nodeId, { generating });
}
