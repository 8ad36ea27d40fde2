// The backend client's operations that read the store, the clock, the network and the socket.
export { backendBase } from "./base";
export { setBackendRuntime } from "./runtime";
export type { BackendRuntime, Clock, PushSocket } from "./runtime";
export { apiRequest, onAuthError, REQUEST_TIMEOUT_MS, GENERATE_TIMEOUT_MS } from "./request";
export type { ApiRequestOptions, AuthErrorListener } from "./request";
export { getTokens, onTokensChange, setUserToken, clearUserToken, reloadTokens, watchTokenKeys } from "./tokens";
export type { TokenSnapshot } from "./tokens";
export { startGuestSession, resetGuestToken } from "./guest";
export { getBalance, onBalanceChange, setBalance, setBalanceFromWallet, refreshBalance } from "./balance";
export { startPushSocket, isPushSocketOpen, onPushSocketState, onModelsMessage, onTaskMessage } from "./pushSocket";
export {
  fetchModelCatalogue,
  getModelCatalogue,
  onCatalogueChange,
  modelsOfType,
  findModelByCode,
  modelOptions,
  onModelOptionsChange,
  selectedServerModel,
  selectedCustomModel,
  selectableParamFields,
} from "./catalogue";
export { startModelNameCache, cachedModelMeta } from "./nameCache";
export {
  registerCustomModelRuntime,
  submitCustomTask,
  customTaskStatus,
  customPollInterval,
  CUSTOM_RUNTIME_MISSING_MESSAGE,
} from "./customModelAdapter";
export type { CustomModelRuntime, CustomSubmitAnswer, CustomTaskRef } from "./customModelAdapter";
export { backendStartSteps } from "./services";
