// The workflow a page shows: the last one opened and the last view (application store), and the
// page's current workflow.

import {
  LAST_VIEW_KEY,
  LAST_WORKFLOW_KEY,
  getStoreValue,
  getWorkflowIndex,
  setStoreValue,
  workflowIndexReadFailure,
} from "@/persistence";
import type { WorkflowMeta } from "./records";
import { createWorkflow, findWorkflow, listWorkflows } from "./workflowIndex";

export type AppView = "home" | "canvas";

declare global {
  interface Window {
    /** The workflow the application page opens with, chosen by its start-up. */
    __INITIAL_WORKFLOW_ID__?: string;
    __INITIAL_VIEW__?: AppView;
  }
}

export const FIRST_WORKFLOW_NAME = "工作流 1";

export function getLastWorkflowId(): string | null {
  const value = getStoreValue(LAST_WORKFLOW_KEY);
  return typeof value === "string" ? value : null;
}

export function setLastWorkflowId(workflowId: string): void {
  setStoreValue(LAST_WORKFLOW_KEY, workflowId);
}

export function getLastView(): AppView {
  return getStoreValue(LAST_VIEW_KEY) === "home" ? "home" : "canvas";
}

export function setLastView(view: AppView): void {
  setStoreValue(LAST_VIEW_KEY, view);
}

/** The last workflow while it is in the index, else the most recently updated, else "". */
export function resolveInitialWorkflowId(): string {
  const last = getLastWorkflowId();
  if (last !== null && findWorkflow(last)) return last;
  return listWorkflows()[0]?.id ?? "";
}

/**
 * The workflow a page opens with: the first start creates "工作流 1". None while the stored list
 * cannot be read: the page then shows no workflow, and its projects are left as they are.
 */
export async function ensureInitialWorkflow(): Promise<WorkflowMeta | null> {
  if (workflowIndexReadFailure() !== null) return null;
  if (getWorkflowIndex().length === 0) await createWorkflow(FIRST_WORKFLOW_NAME);
  return findWorkflow(resolveInitialWorkflowId())!;
}

let currentWorkflowId: string | null = null;

export function getCurrentWorkflowId(): string {
  if (currentWorkflowId === null) {
    const initial = typeof window === "undefined" ? undefined : window.__INITIAL_WORKFLOW_ID__;
    currentWorkflowId = typeof initial === "string" && initial !== "" ? initial : resolveInitialWorkflowId();
  }
  return currentWorkflowId;
}

export function setCurrentWorkflowId(workflowId: string): void {
  currentWorkflowId = workflowId;
}

/** After a deletion: the most recently updated remaining project becomes the last one. */
export function replaceDeletedLastWorkflow(deletedId: string): void {
  if (getLastWorkflowId() !== deletedId) return;
  const next = listWorkflows()[0];
  if (next) setLastWorkflowId(next.id);
}
