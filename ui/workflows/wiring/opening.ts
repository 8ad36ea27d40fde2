// Opening a project from the home view: here, or in a window of its own. A project that another
// window shows is never opened a second time; its own window comes forward instead.

import { flushStores } from "@/persistence";
import { openWorkflowWindow, workflowExists } from "@/native";
import { errorMessageOf, showToast } from "@/widgets";
import { holderElsewhereOrNone } from "./holders";

export const HELD_ELSEWHERE_MESSAGE = "该工作流已在其他窗口打开";

export const missingWorkflowText = (workflowId: string) => `工作流不存在: ${workflowId}`;

/** The label of the window `open_workflow_window` makes for a workflow. */
export function workflowWindowLabel(workflowId: string): string {
  return `wf-${workflowId}`;
}

/** A workflow window is a page whose address names a workflow ("?wf=<id>"). */
export function isInNewWindow(search: string = window.location.search): boolean {
  return new URLSearchParams(search).has("wf");
}

function showOpenFailure(error: unknown): void {
  showToast("error", errorMessageOf(error, String(error)));
}

/** Brings the workflow's own window forward (the core focuses an open one). */
async function openOwnWindow(workflowId: string): Promise<void> {
  try {
    await openWorkflowWindow(workflowId);
  } catch (error) {
    showOpenFailure(error);
  }
}

/**
 * When another window shows the workflow: its own window comes forward, any other holder is named
 * in a toast. Answers whether it was held elsewhere (and so dealt with).
 */
export async function deferToHolder(workflowId: string): Promise<boolean> {
  const holder = await holderElsewhereOrNone(workflowId);
  if (holder === null) return false;
  if (holder === workflowWindowLabel(workflowId)) await openOwnWindow(workflowId);
  else showToast("info", HELD_ELSEWHERE_MESSAGE);
  return true;
}

/**
 * A project whose folder is gone (removed in another window, or by hand) is not opened here: its
 * canvas would start empty, make the folder anew and keep nothing done there. The user is told as
 * when opening it in a window of its own. A check that fails counts as found: the command never
 * fails in the desktop application, and outside it there is no folder to lose.
 */
export async function checkWorkflowExists(workflowId: string): Promise<boolean> {
  if (await workflowExists(workflowId).catch(() => true)) return true;
  showToast("error", missingWorkflowText(workflowId));
  return false;
}

/** Pending index writes go first, so that the new window finds the project's entry. */
export async function openWorkflowInNewWindow(workflowId: string): Promise<void> {
  if (await deferToHolder(workflowId)) return;
  await flushStores().catch(() => {});
  await openOwnWindow(workflowId);
}
