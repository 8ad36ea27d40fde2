// Running the code of the user's own models: in a sandbox worker with time limits, the one request
// it describes sent by the page, and the create, query, submit and status steps built on it.
export { runCustomModelCode } from "./wiring/run";
export type { CustomRunResult } from "./wiring/run";
export { createCustomTask, queryCustomTask, submitCustomTask, customTaskStatus } from "./wiring/tasks";
export { startCustomModelRuntime } from "./wiring/register";
export { customTaskVariables } from "./model/variables";
export { DEFAULT_SANDBOX_LIMITS } from "./model/sandboxProtocol";
export type { SandboxLimits } from "./model/sandboxProtocol";
export type { CustomCreateOutcome, CustomQueryOutcome } from "./model/outcomes";
