// The generation task manager: one shared record per task, followed to its results by the window
// that owns it, and the results written into the node by the window that shows it.
export {
  initGenerationTasks,
  attachWorkflowTasks,
  detachWorkflowTasks,
  listGenerationTasks,
  getGenerationTask,
  workflowGenerationTasks,
  nodeHasActiveTask,
} from "./wiring/manager";
export { nodeTaskProgress } from "./wiring/progress";
export { attachedWorkflow } from "./wiring/writeBack";
export { onRecordsChange as onGenerationTasksChange, trackedTaskCount, hasTrackedTasks } from "./wiring/records";
export type { TaskOutcome } from "./wiring/records";
export { startGenerationTask, setCallCounter } from "./wiring/submit";
export type { GenerationRequest, SubmitAnswer } from "./wiring/submit";
export { createMediaTask, fetchMediaTaskStatus } from "./wiring/api";
export type { CreatedMediaTask } from "./wiring/api";
export { parseTaskStatus } from "./model/status";
export { isActivePhase } from "./model/record";
export type { GenerationTask, TaskKind, TaskPhase, TaskItem, StoredFileRef } from "./model/record";
export { TaskMessage } from "./model/messages";
