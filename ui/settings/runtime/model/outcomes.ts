// What the create and query steps make of an extractor's value.

import { isRecord, type JsonRecord } from "@/kit";
import { addressesIn, firstPresent, firstText, isResultAddress, topLevelAddresses } from "./addresses";

export interface CustomCreateOutcome {
  taskId: string | null;
  urls: string[];
}

export type CustomQueryState = "success" | "failed" | "pending";

export interface CustomQueryOutcome {
  state: CustomQueryState;
  progress: number | null;
  resultUrls: string[];
  error: string | null;
  rawStatus: string | null;
}

const SUCCESS_WORDS = new Set(["success", "succeeded", "successful", "finished", "finish", "done", "complete", "completed", "ready", "ok"]);
const FAILURE_WORDS = new Set([
  "failed", "failure", "fail", "error", "errored", "cancelled", "canceled", "timeout", "timedout", "rejected", "refunded",
]);

function taskIdOf(value: JsonRecord): string | null {
  if (typeof value.taskId === "number") return String(value.taskId);
  return firstText(value, ["taskId", "task_id", "id", "taskID"]);
}

export function createOutcome(extracted: unknown): CustomCreateOutcome {
  if (typeof extracted === "string") {
    const text = extracted.trim();
    return isResultAddress(text) ? { taskId: null, urls: [text] } : { taskId: text === "" ? null : text, urls: [] };
  }
  if (Array.isArray(extracted)) return { taskId: null, urls: addressesIn(extracted) };
  if (isRecord(extracted)) return { taskId: taskIdOf(extracted), urls: topLevelAddresses(extracted) };
  return { taskId: null, urls: [] };
}

const outcome = (state: CustomQueryState, parts: Partial<CustomQueryOutcome> = {}): CustomQueryOutcome => ({
  state,
  progress: null,
  resultUrls: [],
  error: null,
  rawStatus: null,
  ...parts,
});

function wordState(word: string): CustomQueryState {
  if (SUCCESS_WORDS.has(word)) return "success";
  return FAILURE_WORDS.has(word) ? "failed" : "pending";
}

function textOutcome(text: string): CustomQueryOutcome {
  if (isResultAddress(text)) return outcome("success", { resultUrls: [text] });
  return outcome(wordState(text.toLowerCase()), { rawStatus: text === "" ? null : text });
}

function progressOf(value: JsonRecord): number | null {
  const progress = firstPresent(value, ["progress", "percent", "percentage"]);
  if (typeof progress !== "number" || !Number.isFinite(progress)) return null;
  return Math.min(100, Math.max(0, Math.round(progress)));
}

function objectOutcome(value: JsonRecord): CustomQueryOutcome {
  const rawStatus = firstText(value, ["status", "state", "phase", "taskStatus"]);
  const resultUrls = topLevelAddresses(value);
  const progress = progressOf(value);
  const error = firstText(value, ["error", "errorMessage", "message", "msg", "detail"]);
  const word = rawStatus?.toLowerCase().replace(/[\s_-]/g, "") ?? "";
  const parts = { progress, error, rawStatus };
  if (FAILURE_WORDS.has(word)) return outcome("failed", parts);
  if (SUCCESS_WORDS.has(word) || (word === "" && resultUrls.length > 0)) {
    return outcome("success", { ...parts, progress: progress ?? 100, resultUrls });
  }
  if (word === "" && resultUrls.length === 0 && error !== null) return outcome("failed", parts);
  return outcome("pending", { ...parts, resultUrls });
}

export function queryOutcome(extracted: unknown): CustomQueryOutcome {
  if (typeof extracted === "string") return textOutcome(extracted.trim());
  if (Array.isArray(extracted)) {
    const resultUrls = addressesIn(extracted);
    return resultUrls.length > 0 ? outcome("success", { resultUrls }) : outcome("pending");
  }
  return isRecord(extracted) ? objectOutcome(extracted) : outcome("pending");
}
