// The page's messages to the agent service. The service reads some of them by position, so each
// builder writes its keys in one fixed order.

import type { NodeReference } from "../../tools/model/nodeReference";

export type ToolErrorCode = "node_not_found" | "invalid_node_type" | "write_failed";

/** A tool call's id as the agent sent it: any JSON value, echoed unchanged in the answer. */
export type ToolCallId = unknown;

export interface UserChatMessage {
  id: string;
  role: "user";
  content: string;
  attachments?: NodeReference[];
}

/** Whole seconds since 1970. */
export function epochSeconds(nowMs: number): number {
  return Math.floor(nowMs / 1000);
}

export const outgoing = {
  sessionStarted: (sessionId: string, nowMs: number) => ({ type: "session_started", session_id: sessionId, timestamp: epochSeconds(nowMs) }),
  keepAlive: (sessionId: string, nowMs: number) => ({ type: "keep_alive", session_id: sessionId, timestamp: epochSeconds(nowMs) }),
  user: (sessionId: string, message: UserChatMessage) => ({ type: "user", session_id: sessionId, message }),
  userCancel: (sessionId: string, runId: string) => ({ type: "user_cancel", session_id: sessionId, run_id: runId }),
  toolCompleted: (sessionId: string, toolCallId: ToolCallId, result: unknown) => ({
    type: "tool_completed",
    session_id: sessionId,
    tool_call_id: toolCallId,
    result,
  }),
  toolFailed: (sessionId: string, toolCallId: ToolCallId, errorCode: ToolErrorCode, message: string) => ({
    type: "tool_failed",
    session_id: sessionId,
    tool_call_id: toolCallId,
    error_code: errorCode,
    message,
  }),
};

/** "msg-" and ten hexadecimal digits of a random UUID. */
export function chatMessageId(uuid: () => string): string {
  return `msg-${uuid().replace(/-/g, "").slice(0, 10).toLowerCase()}`;
}

/** The chat message of `text` with the attached nodes' references; `attachments` only when there are any. */
export function userChatMessage(text: string, attachments: readonly NodeReference[], uuid: () => string): UserChatMessage {
  const message: UserChatMessage = { id: chatMessageId(uuid), role: "user", content: text.trim() };
  if (attachments.length > 0) message.attachments = [...attachments];
  return message;
}
