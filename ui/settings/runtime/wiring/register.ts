// The page's custom-model runtime, plugged into the task manager at start.

import { registerCustomModelRuntime } from "@/backend";
import { customTaskStatus, submitCustomTask } from "./tasks";

/** Answers the operation that takes the registration back. */
export function startCustomModelRuntime(): () => void {
  return registerCustomModelRuntime({ submitCustomTask, customTaskStatus });
}
