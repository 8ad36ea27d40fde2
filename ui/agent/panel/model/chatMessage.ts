// Transcript entries and the text each shows.

import type { UserChatMessage } from "../../socket/model/outgoing";

export type { UserChatMessage };

export interface AssistantMessage {
  id?: unknown;
  content?: unknown;
}

export interface TranscriptEntry {
  id: string;
  role: "user" | "assistant";
  message: UserChatMessage | AssistantMessage;
  timestamp: number;
  /** Characters of the agent's message past what one message may keep, left out. */
  omitted?: number;
}

export const MAX_CHAT_LENGTH = 10_000;

/** The texts of an assistant message's parts, run together. */
export function assistantText(content: unknown): string {
  if (!Array.isArray(content)) return "";
  return content
    .map((part) => (part !== null && typeof part === "object" && typeof part.text === "string" ? part.text : ""))
    .join("");
}

/** What an entry shows: the user's text, or the assistant parts' texts run together. */
export function entryText(entry: TranscriptEntry): string {
  const { content } = entry.message;
  if (entry.role === "user") return typeof content === "string" ? content : "";
  return assistantText(content);
}

export function tooLongMessage(length: number): string {
  return `输入内容过长(${length} / ${MAX_CHAT_LENGTH} 字),请精简后重发`;
}
