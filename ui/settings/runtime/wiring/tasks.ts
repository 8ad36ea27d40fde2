// The create and query steps of a custom model, and the two operations the task manager calls.

import { CustomModelError, TaskMessage, type CustomSubmitAnswer, type CustomTaskRef, type TaskStatus } from "@/backend";
import { getCustomModels, type CustomModel } from "@/persistence";
import { httpFailure, RuntimeMessage } from "../model/messages";
import { createOutcome, queryOutcome, type CustomCreateOutcome, type CustomQueryOutcome } from "../model/outcomes";
import type { SandboxLimits } from "../model/sandboxProtocol";
import { customTaskVariables, taskVariableRows, type VariableMap } from "../model/variables";
import { runCustomModelCode } from "./run";

// Under the task's variables lies the table as a task sees it, not the raw one, so that a list
// parameter left empty stays out instead of coming back as an empty text.
async function runStep(model: CustomModel, code: string, label: string, variables: VariableMap, limits?: Partial<SandboxLimits>) {
  const result = await runCustomModelCode(code, taskVariableRows(model), variables, limits);
  if (!result.ok) throw httpFailure(label, result.status, result.raw);
  return result.extracted;
}

export async function createCustomTask(
  model: CustomModel,
  variables: VariableMap,
  limits?: Partial<SandboxLimits>,
): Promise<CustomCreateOutcome> {
  return createOutcome(await runStep(model, model.createTaskCode, "创建任务", variables, limits));
}

export async function queryCustomTask(
  model: CustomModel,
  variables: VariableMap,
  limits?: Partial<SandboxLimits>,
): Promise<CustomQueryOutcome> {
  return queryOutcome(await runStep(model, model.getResultCode, "查询任务结果", variables, limits));
}

export async function submitCustomTask(model: CustomModel, values: VariableMap): Promise<CustomSubmitAnswer> {
  const { taskId, urls } = await createCustomTask(model, customTaskVariables(model, values));
  if (urls.length > 0) return { taskId: taskId ?? "", urls };
  if (taskId === null) throw new CustomModelError(RuntimeMessage.NO_TASK_ID);
  return { taskId };
}

function statusRecord(task: CustomTaskRef, outcome: CustomQueryOutcome): TaskStatus {
  return {
    id: task.serverTaskId ?? "",
    model: task.model,
    state: outcome.state,
    rawStatus: outcome.rawStatus ?? outcome.state.toUpperCase(),
    progress: outcome.progress,
    resultUrls: outcome.resultUrls,
    items: [],
    resultType: null,
    error: outcome.error,
    createTime: null,
    finishTime: null,
  };
}

/**
 * The task manager has already failed tasks of disabled models and those past their time, and
 * left the media summary texts out of `params`; a model deleted meanwhile still fails here.
 */
export async function customTaskStatus(task: CustomTaskRef): Promise<TaskStatus> {
  const model = getCustomModels().find((candidate) => candidate.id === task.model);
  if (model === undefined) {
    const error = TaskMessage.CUSTOM_MODEL_DELETED;
    return statusRecord(task, { state: "failed", progress: task.progress ?? null, resultUrls: [], error, rawStatus: "CUSTOM_ERROR" });
  }
  const variables = { ...customTaskVariables(model, task.params), taskId: task.serverTaskId ?? "" };
  return statusRecord(task, await queryCustomTask(model, variables));
}
