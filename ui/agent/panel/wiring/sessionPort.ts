// What the panel and the service control use of the agent connection. Stand-ins until the
// connection module lands; each line is swapped for its import then.

import { createStore } from "zustand/vanilla";
import type { CanvasNode } from "@/canvas";
import { agentStatus, isDesktop } from "@/native";
import type { NodeRef, UserChatMessage } from "../model/chatMessage";

export type ConnectionState = "open" | "closed";

export const agentConnection = createStore<ConnectionState>()(() => "closed");
export const agentTokens = createStore<{ input: number; output: number }>()(() => ({ input: 0, output: 0 }));

export function sendChat(_text: string, _attached: readonly CanvasNode[]): UserChatMessage {
  throw new Error("[agent] session.user called before initWebSocket()");
}

export function cancelRun(_runId: string): void {
  throw new Error("[agent] session.userCancel called before initWebSocket()");
}

export async function openAgentGate(): Promise<boolean> {
  return false;
}

export function registerAgentMessageHandlers(_handlers: Record<"task" | "working" | "assistant", (...values: unknown[]) => void>): void {}

const textOf = (value: unknown) => (typeof value === "string" && value.trim() !== "" ? value.trim() : null);

export function nodeReference(node: CanvasNode): NodeRef {
  const data = (node.data ?? {}) as Record<string, unknown>;
  const ref: NodeRef = {
    type: typeof node.type === "string" ? node.type : "unknown",
    id: node.id,
    label: textOf(data.label) ?? textOf(data.title) ?? textOf(data.name) ?? node.id,
  };
  if (typeof data.kind === "string" && data.kind !== "") ref.kind = data.kind;
  return ref;
}

export async function readAgentStatus() {
  if (!isDesktop()) return null;
  return agentStatus().catch(() => null);
}
