// The push socket's messages: a changed catalogue, or a task's news with the user's wallet.

import { isRecord, type JsonRecord } from "@/kit";
import { parsedJson } from "./json";

export type PushMessage = { type: "models" } | { type: "task"; task: JsonRecord; wallet: JsonRecord | null };

/** The message a frame carries, or null for anything unreadable or of another type. */
export function parsePushFrame(data: unknown): PushMessage | null {
  const parsed = typeof data === "string" ? parsedJson(data) : undefined;
  if (!isRecord(parsed)) return null;
  if (parsed.type === "models") return { type: "models" };
  if (parsed.type === "task" && isRecord(parsed.task)) {
    return { type: "task", task: parsed.task, wallet: isRecord(parsed.wallet) ? parsed.wallet : null };
  }
  return null;
}
