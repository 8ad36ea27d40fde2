// Handing a checked generation to the task manager, and what its failure shows: the login prompt
// for a user who must log in, else a persistent error toast.

import {
  createMediaTask,
  getGenerationTask,
  nodeHasActiveTask,
  setBalance,
  startGenerationTask,
  submitCustomTask,
  type SubmitAnswer,
} from "@/backend";
import type { JsonRecord } from "@/kit";
import type { CustomModel } from "@/persistence";
import { customSubmitAnswer, needsLogin } from "../model/handOverRules";
import type { GenerationKind } from "../model/kinds";
import { openLoginPrompt } from "../store/loginPrompt";
import { showGenerationError } from "./errors";
import { writeGenerating } from "./nodeWrites";

export interface HandOverRequest {
  kind: GenerationKind;
  workflowId: string;
  nodeId: string;
  /** The effective model's id. */
  model: string;
  /** Present when the model is the user's own. */
  customModel?: CustomModel;
  params: JsonRecord;
  /** The toast's text when a failure brings none; "生成失败" by default. */
  fallback?: string;
}

function submitStep(request: HandOverRequest): (clientTaskId: string) => Promise<SubmitAnswer> {
  const { customModel, model, params } = request;
  if (customModel) return async () => customSubmitAnswer(await submitCustomTask(customModel, params));
  return async (clientTaskId) => {
    const created = await createMediaTask(model, params, clientTaskId);
    if (created.balance !== null) setBalance(created.balance);
    return { taskId: created.taskId };
  };
}

/** Settles once the task has ended or failed; shows its own failures and never rejects. */
export async function handOverGeneration(request: HandOverRequest): Promise<void> {
  const { kind, workflowId, nodeId } = request;
  writeGenerating(workflowId, nodeId, true);
  let started: ReturnType<typeof startGenerationTask>;
  try {
    started = startGenerationTask({
      kind,
      workflowId,
      nodeId,
      model: request.model,
      ...(request.customModel ? { source: "custom" as const } : {}),
      params: request.params,
      submit: submitStep(request),
    });
  } catch (error) {
    writeGenerating(workflowId, nodeId, false);
    showGenerationError(error, request.fallback);
    return;
  }
  try {
    await started.done;
  } catch (error) {
    const clientTaskId = started.task.clientTaskId;
    const phase = getGenerationTask(clientTaskId)?.phase;
    // A paused task resumes after login, so the node keeps generating meanwhile.
    if (phase !== "paused" && !nodeHasActiveTask(workflowId, nodeId, clientTaskId)) writeGenerating(workflowId, nodeId, false);
    if (needsLogin(error, phase)) openLoginPrompt(kind);
    else showGenerationError(error, request.fallback);
  }
}
