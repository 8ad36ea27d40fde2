// The push socket's messages: a changed catalogue, or a task's news with the user's wallet.

import { isRecord, type JsonRecord } from "@/kit";
import { PUSH_FRAME_MAX_CHARS } from "./answerBounds";
import { parsedJson } from "./json";

export type PushMessage = { type: "models" } | { type: "task"; task: JsonRecord; wallet: JsonRecord | null };

/**
 * The message a frame carries, or null for anything unreadable or of another type. A frame longer
 * than any message is dropped unparsed: the web view has already taken it in, but the page need
 * not spend a parse on it.
 */
export function parsePushFrame(data: unknown): PushMessage | null {
  const parsed = typeof data === "string" && data.length <= PUSH_FRAME_MAX_CHARS ? parsedJson(data) : undefined;
  if (!isRecord(parsed)) return null;
  if (parsed.type === "models") return { type: "models" };
  if (parsed.type === "task" && isRecord(parsed.task)) {
    return { type: "task", task: parsed.task, wallet: isRecord(parsed.wallet) ? parsed.wallet : null };
  }
  return null;
}
