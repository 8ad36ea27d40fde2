// Following a submitted record: status polls, their failures, and statuses applied from polls and
// from the push socket.

import { getCustomModels } from "@/persistence";
import { AnswerTooLargeError, ErrorCode, isApiError } from "../../model/apiError";
import { CustomModelError } from "../../model/customModelError";
import type { TaskStatus } from "../../model/taskStatus";
import { refreshBalance } from "../../wiring/balance";
import { customPollInterval, customTaskStatus } from "../../wiring/customModelAdapter";
import { isPushSocketOpen } from "../../wiring/pushSocket";
import { customModelDisabledMessage, TaskMessage } from "../model/messages";
import {
  failedPollWait,
  FIRST_POLL_DELAY_MS,
  MAX_POLL_FAILURES,
  PAUSE_RETRY_MS,
  POLL_INTERVAL_SOCKET_CLOSED_MS,
  POLL_INTERVAL_SOCKET_OPEN_MS,
} from "../model/pollTiming";
import { isActiveOrPaused, paramsWithoutPlaceholders, type GenerationTask, type TaskItem } from "../model/record";
import { fetchMediaTaskStatus } from "./api";
import { finalizeTask } from "./finalize";
import { findRecord, finalizing, now, rejectWaiter, track, untrack, updateRecord, working } from "./records";
import { failTask } from "./writeBack";

const CUSTOM_TASK_TIME_LIMIT_MS = 1_800_000;
const PAUSING_CODES: ReadonlySet<number> = new Set([
  ErrorCode.UNAUTHORIZED,
  ErrorCode.ACCESS_DENIED,
  ErrorCode.TOKEN_INVALID,
  ErrorCode.USER_DELETED,
]);

export const isCustomTask = (task: Pick<GenerationTask, "source">) => task.source === "custom";

/** The wait before the first poll after a submission (or a start of the page). */
export function firstPollDelay(task: Pick<GenerationTask, "source" | "model">): number {
  return isCustomTask(task) ? customPollInterval(task) : FIRST_POLL_DELAY_MS;
}

export function pollInterval(task: GenerationTask): number {
  if (isCustomTask(task)) return customPollInterval(task);
  return isPushSocketOpen() ? POLL_INTERVAL_SOCKET_OPEN_MS : POLL_INTERVAL_SOCKET_CLOSED_MS;
}

function failedStatus(task: GenerationTask, error: string): TaskStatus {
  return {
    id: task.serverTaskId ?? "",
    model: task.model,
    state: "failed",
    rawStatus: "CUSTOM_ERROR",
    progress: null,
    resultUrls: [],
    items: [],
    resultType: null,
    createTime: null,
    finishTime: null,
    error,
  };
}

async function customStatus(task: GenerationTask): Promise<TaskStatus> {
  const model = getCustomModels().find((candidate) => candidate.id === task.model);
  if (!model) return failedStatus(task, TaskMessage.CUSTOM_MODEL_DELETED);
  if (!model.enabled) return failedStatus(task, customModelDisabledMessage(model.name));
  if (now() - task.createdAt > CUSTOM_TASK_TIME_LIMIT_MS) return failedStatus(task, TaskMessage.CUSTOM_TIMED_OUT);
  return customTaskStatus({
    model: task.model,
    serverTaskId: task.serverTaskId,
    params: paramsWithoutPlaceholders(task.params),
    createdAt: task.createdAt,
    progress: task.progress,
  });
}

/** The status's items, each keeping the stored file an earlier item of the same address had. */
function itemsWithRefs(task: GenerationTask, status: TaskStatus): TaskItem[] {
  return status.items.map((item) => {
    const ref = item.url ? task.items?.find((earlier) => earlier.url === item.url)?.ref : undefined;
    return ref ? { ...item, ref } : { ...item };
  });
}

export async function applyStatus(clientTaskId: string, status: TaskStatus, refreshesBalance: boolean): Promise<void> {
  const task = findRecord(clientTaskId);
  if (!task || status.id !== task.serverTaskId || finalizing.has(clientTaskId) || !isActiveOrPaused(task.phase)) return;
  const patch: Partial<GenerationTask> = {};
  if (status.items.length > 0) patch.items = itemsWithRefs(task, status);
  if (status.progress !== null && status.progress !== task.progress) patch.progress = status.progress;
  // A running task's news is one write of the list: its progress together with the next poll.
  if (status.state === "pending") {
    updateRecord(clientTaskId, { ...patch, phase: "running", poll: { attempts: 0, nextAt: now() + pollInterval(task) } });
    track(clientTaskId);
    return;
  }
  if (Object.keys(patch).length > 0) updateRecord(clientTaskId, patch);
  const refresh = async () => {
    if (refreshesBalance) await refreshBalance();
  };
  switch (status.state) {
    case "success":
      await refresh();
      if (status.resultUrls.length === 0) failTask(clientTaskId, new Error(TaskMessage.SUCCESS_WITHOUT_ADDRESSES));
      else await finalizeTask(clientTaskId, status.resultUrls);
      return;
    case "failed":
      await refresh();
      failTask(clientTaskId, new Error(status.error ?? TaskMessage.FAILED));
  }
}

function handlePollFailure(task: GenerationTask, error: unknown): void {
  const id = task.clientTaskId;
  if (isCustomTask(task) && error instanceof CustomModelError) {
    failTask(id, error);
  } else if (isApiError(error) && error.code !== null && PAUSING_CODES.has(error.code)) {
    updateRecord(id, { phase: "paused", error: TaskMessage.PAUSED, poll: { ...task.poll, nextAt: now() + PAUSE_RETRY_MS } });
    untrack(id);
    rejectWaiter(id, error);
  } else if (isApiError(error) && (error.status === 404 || error.code === ErrorCode.NOT_FOUND)) {
    failTask(id, error);
  } else if (error instanceof AnswerTooLargeError) {
    // A status past its bound is as large at the next poll: waiting would only hide it.
    failTask(id, error);
  } else {
    const attempts = task.poll.attempts + 1;
    if (attempts >= MAX_POLL_FAILURES) failTask(id, error);
    else updateRecord(id, { poll: { attempts, nextAt: now() + failedPollWait(attempts) } });
  }
}

export async function pollTask(clientTaskId: string): Promise<void> {
  const task = findRecord(clientTaskId);
  if (!task) return;
  if (task.serverTaskId === undefined) {
    failTask(clientTaskId, new Error(TaskMessage.NO_SERVER_TASK_ID));
    return;
  }
  working.add(clientTaskId);
  try {
    const server = !isCustomTask(task);
    let status: TaskStatus;
    try {
      status = server ? await fetchMediaTaskStatus(task.serverTaskId) : await customStatus(task);
    } catch (error) {
      handlePollFailure(findRecord(clientTaskId) ?? task, error);
      return;
    }
    await applyStatus(clientTaskId, status, server);
  } finally {
    working.delete(clientTaskId);
  }
}
