// Closing the window and leaving a workflow: confirmation, last save, folder sweep.
export { CloseDialogs } from "./CloseDialogs";
export { registerCanvasCloseGuard } from "./closeGuard";
export type { CanvasCloseGuard, PendingCloseSave } from "./closeGuard";
export { requestWindowClose, closeWindowFlow, handleWindowCloseRequests } from "./closeWindow";
export { requestCloseConfirmation, answerCloseConfirmation, watchCloseConfirmation } from "./confirmation";
export type { ConfirmationRequest } from "./confirmation";
export { leaveWorkflow, saveAndSweepOnLeave } from "./leave";
export { runAuxSweep } from "./sweep";
export { provideTrackedTaskCount } from "./trackedTasks";
