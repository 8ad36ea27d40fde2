// A task's status as the status endpoint and the push socket's "task" messages carry it.

import { isFiniteNumber, isRecord } from "@/kit";
import type { TaskState, TaskStatus, TaskStatusItem } from "../../model/taskStatus";
import { refundedMessage, TaskMessage } from "./messages";

const WEB_ADDRESS = /^https?:\/\//i;

export function isWebAddress(value: unknown): value is string {
  return typeof value === "string" && WEB_ADDRESS.test(value);
}

/** A non-blank text (trimmed) or a finite number written as text; null otherwise. */
export function idText(value: unknown): string | null {
  if (typeof value === "string") return value.trim() === "" ? null : value.trim();
  return isFiniteNumber(value) ? String(value) : null;
}

function stateOf(status: string): TaskState {
  if (status === "SUCCESS") return "success";
  if (status === "REFUNDED") return "failed";
  return "pending";
}

const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);
const upperStatus = (value: unknown) => (typeof value === "string" ? value.toUpperCase() : "");

function resultUrlsOf(body: Record<string, unknown>): string[] {
  const urls = Array.isArray(body.resultUrls) ? [...new Set(body.resultUrls.filter(isWebAddress))] : [];
  if (urls.length === 0 && isWebAddress(body.resultUrl)) urls.push(body.resultUrl);
  return urls;
}

function itemsOf(value: unknown): TaskStatusItem[] {
  if (!Array.isArray(value)) return [];
  const items: TaskStatusItem[] = [];
  value.forEach((entry: unknown, index) => {
    if (!isRecord(entry)) return;
    const status = upperStatus(entry.status);
    items.push({
      seq: isFiniteNumber(entry.seq) ? entry.seq : index + 1,
      state: stateOf(status),
      progress: isFiniteNumber(entry.progress) ? entry.progress : null,
      url: status === "SUCCESS" && isWebAddress(entry.resultUrl) ? entry.resultUrl : null,
    });
  });
  return items.sort((a, b) => a.seq - b.seq);
}

function failureText(body: Record<string, unknown>): string {
  const amount = body.refundAmount;
  return isFiniteNumber(amount) && amount > 0 ? refundedMessage(amount) : TaskMessage.FAILED;
}

/** The status a body describes, or null when it names no task. */
export function parseTaskStatus(body: unknown): TaskStatus | null {
  if (!isRecord(body)) return null;
  const id = idText(body.id);
  if (id === null) return null;
  const rawStatus = upperStatus(body.status);
  const state = stateOf(rawStatus);
  return {
    id,
    model: textOrNull(body.model),
    state,
    rawStatus,
    progress: isFiniteNumber(body.progress) ? body.progress : null,
    resultUrls: resultUrlsOf(body),
    items: itemsOf(body.items),
    resultType: textOrNull(body.resultType),
    createTime: textOrNull(body.createTime),
    finishTime: textOrNull(body.finishTime),
    error: state === "failed" ? failureText(body) : null,
  };
}
