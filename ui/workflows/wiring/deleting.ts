// Deleting a project from the home view.

import { deleteWorkflow } from "./workflowIndex";
import { holderElsewhereOrNone } from "./holders";
import { replaceDeletedLastWorkflow } from "./session";

export const heldElsewhereRefusal = (workflowId: string) => `工作流 ${workflowId} 正在其他窗口打开,请先关闭后再删除`;

/**
 * Refused while another window shows the project (the core knows only the windows it made for a
 * workflow, so the page asks the holders first); a refusal leaves the entry and "last-workflow".
 */
export async function deleteProject(workflowId: string): Promise<void> {
  if ((await holderElsewhereOrNone(workflowId)) !== null) throw heldElsewhereRefusal(workflowId);
  await deleteWorkflow(workflowId);
  replaceDeletedLastWorkflow(workflowId);
}
