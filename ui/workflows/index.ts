// Workflows: the index entry of each workflow and the index operations canvas saves go through.
export type { PreviewRect, StoredWorkflowStats, WorkflowCover, WorkflowMeta, WorkflowStats } from "./model/workflowMeta";
export { findWorkflow, hasWorkflow, saveWorkflow, saveWorkflowAsync, setWorkflowStats } from "./wiring/workflowIndex";
