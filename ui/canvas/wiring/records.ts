// The workflow index entry's figures and cover as a canvas save computes them. Only their shapes:
// the index store owns them.

export type { PreviewRect, WorkflowCover, WorkflowStats } from "@/persistence";
