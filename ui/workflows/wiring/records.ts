// The workflow index's entry as the projects use it. Only its shapes: the index store owns them.

export { NO_TIME } from "@/persistence";
export type { PreviewRect, StoredWorkflowStats, WorkflowCover, WorkflowMeta, WorkflowStats } from "@/persistence";
