// The backend's generation endpoints: creating a task and reading its status.

import { isFiniteNumber, recordOf } from "@/kit";
import type { TaskStatus } from "../../model/taskStatus";
import { apiRequest, GENERATE_TIMEOUT_MS } from "../../wiring/request";
import { TaskMessage } from "../model/messages";
import { idText, parseTaskStatus } from "../model/status";

export interface CreatedMediaTask {
  taskId: string;
  deduct: number;
  balance: number | null;
}

/** Every retry of one creation carries the same idempotency key, so the backend makes one task. */
export async function createMediaTask(modelCode: string, params: object, idempotencyKey?: string): Promise<CreatedMediaTask> {
  const body = recordOf(
    await apiRequest(`/api/media/${encodeURIComponent(modelCode)}/generate`, {
      method: "POST",
      body: JSON.stringify(params),
      headers: idempotencyKey ? { "Idempotency-Key": idempotencyKey } : undefined,
      timeoutMs: GENERATE_TIMEOUT_MS,
    }),
  );
  const taskId = idText(body.taskId);
  if (taskId === null) throw new Error(TaskMessage.NO_TASK_ID_FROM_API);
  return {
    taskId,
    deduct: isFiniteNumber(body.deduct) ? body.deduct : 0,
    balance: isFiniteNumber(body.balance) ? body.balance : null,
  };
}

export async function fetchMediaTaskStatus(serverTaskId: string): Promise<TaskStatus> {
  const status = parseTaskStatus(await apiRequest(`/api/media/status?task_id=${encodeURIComponent(serverTaskId)}`));
  if (status === null) throw new Error(TaskMessage.UNREADABLE_STATUS);
  return status;
}
