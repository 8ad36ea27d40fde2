// What the chat input sends: the user's message with the attached nodes, and the cancellation of a run.

import type { CanvasNode } from "@/canvas";
import { nodeReference } from "../../tools/model/nodeReference";
import { userChatMessage, type UserChatMessage } from "../model/outgoing";
import { session } from "./pageConnection";

/** Sends the message and answers it for the transcript; throws when it could not be sent. */
export function sendChat(text: string, attached: readonly CanvasNode[], uuid: () => string = () => crypto.randomUUID()): UserChatMessage {
  const message = userChatMessage(text, attached.map(nodeReference), uuid);
  session.user(message);
  return message;
}

/** Throws when it could not be sent. */
export function cancelRun(runId: string): void {
  session.userCancel(runId);
}
