// Starting a generation: the record saved to disk first, then the panel's creation step, retried
// with the same idempotency key while no answer arrives.

import { isRecord, type JsonRecord } from "@/kit";
import { flushStores } from "@/persistence";
import { windowLabel } from "@/native";
import { isApiError } from "../../model/apiError";
import { backendRuntime } from "../../wiring/runtime";
import { getTokens } from "../../wiring/tokens";
import { TaskMessage } from "../model/messages";
import { newClientTaskId, paramsForRecord, userIdOf, type GenerationTask, type TaskKind } from "../model/record";
import { idText } from "../model/status";
import { finalizeTask } from "./finalize";
import { firstPollDelay } from "./poll";
import { addRecord, addWaiter, now, track, updateRecord, working, type TaskOutcome } from "./records";
import { failTask } from "./writeBack";

export interface SubmitAnswer {
  taskId?: string | number | null;
  urls?: readonly string[] | null;
}

export interface GenerationRequest {
  kind: TaskKind;
  workflowId: string;
  nodeId: string;
  model: string;
  source?: "custom";
  params: JsonRecord;
  /** The panel's creation step; the client task id is its idempotency key. */
  submit: (clientTaskId: string) => Promise<SubmitAnswer>;
}

const SERVER_SUBMIT_TRIES = 3;
const RETRY_STEP_MS = 800;

let countCall: () => void = () => {};

/** The usage statistics count one call per submission that answered a task id or results. */
export function setCallCounter(counter: () => void): void {
  countCall = counter;
}

const wait = (ms: number) => new Promise<void>((resolve) => backendRuntime().clock.setTimeout(resolve, ms));

/** Only a request that got no answer is sent again: the backend may not have seen it. */
async function submitWithRetries(request: GenerationRequest, clientTaskId: string): Promise<SubmitAnswer> {
  const tries = request.source === "custom" ? 1 : SERVER_SUBMIT_TRIES;
  for (let attempt = 1; ; attempt++) {
    try {
      return await request.submit(clientTaskId);
    } catch (error) {
      if (attempt >= tries || !isApiError(error) || error.status !== 0) throw error;
      await wait(RETRY_STEP_MS * attempt);
    }
  }
}

async function submitTask(request: GenerationRequest, clientTaskId: string): Promise<void> {
  working.add(clientTaskId);
  try {
    const answer = await submitWithRetries(request, clientTaskId);
    const urls = (isRecord(answer) && Array.isArray(answer.urls) ? answer.urls : []).filter(
      (url): url is string => typeof url === "string" && url !== "",
    );
    const taskId = isRecord(answer) ? idText(answer.taskId) : null;
    if (urls.length > 0 || taskId !== null) countCall();
    if (urls.length > 0) {
      updateRecord(clientTaskId, { serverTaskId: taskId ?? `custom-${clientTaskId}`, phase: "submitted" });
      await finalizeTask(clientTaskId, urls);
    } else if (taskId === null) {
      throw new Error(TaskMessage.NO_TASK_ID_FROM_SUBMIT);
    } else {
      const nextAt = now() + firstPollDelay(request);
      updateRecord(clientTaskId, { serverTaskId: taskId, phase: "submitted", poll: { nextAt, attempts: 0 } });
      await flushStores().catch(() => {});
    }
  } catch (error) {
    failTask(clientTaskId, error);
  } finally {
    working.delete(clientTaskId);
  }
}

export function startGenerationTask(request: GenerationRequest): { task: GenerationTask; done: Promise<TaskOutcome> } {
  const at = now();
  const task: GenerationTask = {
    clientTaskId: newClientTaskId(at, globalThis.crypto?.randomUUID?.bind(globalThis.crypto), Math.random),
    userId: userIdOf(getTokens().userToken),
    workflowId: request.workflowId,
    nodeId: request.nodeId,
    kind: request.kind,
    model: request.model,
    params: paramsForRecord(request.params),
    phase: "creating",
    createdAt: at,
    updatedAt: at,
    poll: { nextAt: 0, attempts: 0 },
    applied: false,
    ownerWindow: windowLabel(),
  };
  if (request.source === "custom") task.source = "custom";
  addRecord(task);
  track(task.clientTaskId);
  const done = addWaiter(task.clientTaskId);
  void (async () => {
    // The record is on disk before the creation request leaves.
    await flushStores().catch(() => {});
    await submitTask(request, task.clientTaskId);
  })();
  return { task, done };
}
