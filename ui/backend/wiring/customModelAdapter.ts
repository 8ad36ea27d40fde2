// Where the runtime of the user's own models plugs in. Until it has registered, a custom task
// fails at once with a message that says why.

import { getCustomModels, type CustomModel } from "@/persistence";
import { CustomModelError } from "../model/customModelError";
import type { TaskStatus } from "../model/taskStatus";

/** What a submission of a custom task answers: result addresses at once, or a task id to poll. */
export interface CustomSubmitAnswer {
  taskId: string;
  urls?: string[];
}

/** The parts of a task record a custom status check reads. */
export interface CustomTaskRef {
  model: string;
  serverTaskId?: string;
  params: Record<string, unknown>;
  createdAt: number;
  progress?: number;
}

export interface CustomModelRuntime {
  submitCustomTask(model: CustomModel, values: Record<string, unknown>): Promise<CustomSubmitAnswer>;
  customTaskStatus(task: CustomTaskRef): Promise<TaskStatus>;
}

export const CUSTOM_RUNTIME_MISSING_MESSAGE = "自定义模型的运行环境尚未加载，无法执行自定义模型任务";
const DEFAULT_POLL_INTERVAL_MS = 5_000;

let runtime: CustomModelRuntime | null = null;

/** Answers the operation that takes the registration back. */
export function registerCustomModelRuntime(registered: CustomModelRuntime): () => void {
  runtime = registered;
  return () => {
    if (runtime === registered) runtime = null;
  };
}

function registeredRuntime(): CustomModelRuntime {
  if (runtime === null) throw new CustomModelError(CUSTOM_RUNTIME_MISSING_MESSAGE);
  return runtime;
}

export async function submitCustomTask(model: CustomModel, values: Record<string, unknown>): Promise<CustomSubmitAnswer> {
  return registeredRuntime().submitCustomTask(model, values);
}

export async function customTaskStatus(task: CustomTaskRef): Promise<TaskStatus> {
  return registeredRuntime().customTaskStatus(task);
}

/** The model's own interval, also for a model that no longer exists (then the default). */
export function customPollInterval(task: { model: string }): number {
  const seconds = getCustomModels().find((model) => model.id === task.model)?.pollIntervalSec;
  return typeof seconds === "number" && Number.isFinite(seconds) && seconds > 0 ? seconds * 1000 : DEFAULT_POLL_INTERVAL_MS;
}
