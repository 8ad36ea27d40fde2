// Sending what the user typed: blank text is ignored, over-long text refused, and text that could
// not be sent stays in the input. Submits are debounced so a quick double Enter sends once.

import { MAX_CHAT_LENGTH, tooLongMessage, type TranscriptEntry, type UserChatMessage } from "../model/chatMessage";

export const SUBMIT_DEBOUNCE_MS = 500;
export const NOT_SENT_MESSAGE = "AI 服务连接中,消息未发送";

export interface ChatSendPorts {
  /** Builds the chat message with the selected nodes attached and sends it; throws when not sent. */
  send(text: string): UserChatMessage;
  append(entry: TranscriptEntry): void;
  error(message: string): void;
  now(): number;
}

export type SendOutcome = "ignored" | "too-long" | "failed" | "sent";

export function submitChatText(text: string, ports: ChatSendPorts): SendOutcome {
  if (text.trim() === "") return "ignored";
  if (text.length > MAX_CHAT_LENGTH) {
    ports.error(tooLongMessage(text.length));
    return "too-long";
  }
  let message: UserChatMessage;
  try {
    message = ports.send(text);
  } catch {
    ports.error(NOT_SENT_MESSAGE);
    return "failed";
  }
  ports.append({ id: message.id, role: "user", message, timestamp: ports.now() });
  return "sent";
}

/** Runs `send` once, `delayMs` after the last of a burst of submits. */
export function debounced(send: () => void, delayMs = SUBMIT_DEBOUNCE_MS) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  return {
    submit(): void {
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        send();
      }, delayMs);
    },
    cancel(): void {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    },
  };
}
