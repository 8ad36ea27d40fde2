// Everything the page keeps beyond its own lifetime: the two shared store files, the canvas files,
// the settings record and the local-storage values.

export {
  initStores,
  getStoreValue,
  setStoreValue,
  mergeIntoStoreValue,
  deleteStoreValue,
  flushStores,
  subscribeStoreKeys,
  subscribeMergedStoreKey,
  refreshTokenKeys,
} from "./appStore";
export {
  getWorkflowIndex,
  setWorkflowIndex,
  deleteFromWorkflowIndex,
  flushWorkflowIndex,
  workflowIndexReadFailure,
} from "./workflowIndexStore";
export { isWorkflowId } from "./workflowIndexEntries";
export { NO_TIME } from "./workflowMeta";
export type { PreviewRect, StoredWorkflowStats, WorkflowCover, WorkflowMeta, WorkflowStats } from "./workflowMeta";
export {
  loadCanvasFile,
  getCanvasHandle,
  getCachedCanvasData,
  setCanvasData,
  readCanvasKeys,
  removeWorkflowFiles,
  discardNewCanvasFile,
} from "./canvasFiles";
export * from "./storeKeys";
export * from "./settingsRecord";
export * from "./settingsStore";
export { normalizeSidebarLayout, SIDEBAR_TOP_DEFAULT, SIDEBAR_BOTTOM_DEFAULT } from "./sidebarLayout";
export type { SidebarLayout } from "./sidebarLayout";
export { normalizeCustomModels, sameCustomModels } from "./customModels";
export type { CustomModel, CustomModelType, CustomModelVar } from "./customModels";
export * from "./localPrefs";
export { subscribeSaveHealth, isSaveFailing, watchStoreSaveStatus } from "./saveHealth";
export type { FailingFile } from "./saveHealth";
export type { StoreHandle } from "@/native";
