// The page's one connection to the local agent service: opened by the gate, kept alive, reopened
// after every close for as long as the page lives, and the session operations that send on it.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { PushSocket } from "@/backend";
import { dispatchFrame, type IncomingHandlers } from "./model/incoming";
import { outgoing, type ToolCallId, type ToolErrorCode, type UserChatMessage } from "./model/outgoing";

export type AgentConnectionState = "open" | "closed";

/** The part of a WebSocket the connection uses: the same as the backend's push socket. */
export type AgentSocket = PushSocket;

export type TimerHandle = ReturnType<typeof setTimeout>;

export interface AgentClock {
  now(): number;
  setTimeout(run: () => void, ms: number): TimerHandle;
  setInterval(run: () => void, ms: number): TimerHandle;
}

/** What the gate reads of the service status; null when it is unknown. */
export interface AgentGateStatus {
  installed: boolean;
}

export interface AgentConnectionDeps {
  url: string;
  openSocket(url: string): AgentSocket;
  clock: AgentClock;
  /** The session id: the window's current workflow, read at every send. */
  sessionId(): string;
  readStatus(): Promise<AgentGateStatus | null>;
  /** The saved API key, untrimmed. */
  apiKey(): string;
  handlers: IncomingHandlers;
  /** A frame too long to read was dropped: neither the page nor the agent learns what it said. */
  frameTooLong?(): void;
}

export interface AgentSession {
  started(): void;
  keepAlive(): void;
  user(message: UserChatMessage): void;
  userCancel(runId: string): void;
  toolCompleted(toolCallId: ToolCallId, result: unknown): void;
  toolFailed(toolCallId: ToolCallId, errorCode: ToolErrorCode, message: string): void;
}

export interface AgentConnection {
  updateGate(): Promise<boolean>;
  initWebSocket(): AgentSocket;
  session: AgentSession;
  state: StoreApi<AgentConnectionState>;
}

const SOCKET_OPEN = 1;
export const KEEP_ALIVE_MS = 10_000;
export const FIRST_RECONNECT_MS = 1_000;
export const MAX_RECONNECT_MS = 2_000;

export function createAgentConnection(deps: AgentConnectionDeps): AgentConnection {
  const state = createStore<AgentConnectionState>()(() => "closed");
  const markState = (next: AgentConnectionState) => state.setState(next, true);
  let socket: AgentSocket | null = null;
  let keepAliveTimer: TimerHandle | null = null;
  let reconnectDelay = FIRST_RECONNECT_MS;

  const connect = (): AgentSocket => {
    const opened = deps.openSocket(deps.url);
    socket = opened;
    opened.onopen = () => {
      reconnectDelay = FIRST_RECONNECT_MS;
      markState("open");
      try {
        session.started();
      } catch {
        // Closed again at once: the close event reconnects.
      }
    };
    opened.onmessage = (event) => {
      if (dispatchFrame(event.data, deps.handlers) === "tooLong") deps.frameTooLong?.();
    };
    opened.onerror = () => markState("closed");
    opened.onclose = () => {
      markState("closed");
      const delay = reconnectDelay;
      reconnectDelay = Math.min(reconnectDelay * 2, MAX_RECONNECT_MS);
      deps.clock.setTimeout(connect, delay);
    };
    return opened;
  };

  const initWebSocket = (): AgentSocket => socket ?? connect();

  const send = (operation: string, build: (sessionId: string) => object) => {
    if (socket === null) throw new Error(`[agent] session.${operation} called before initWebSocket()`);
    if (socket.readyState !== SOCKET_OPEN) {
      throw new Error(`[ws] send called while socket is not open (readyState=${socket.readyState})`);
    }
    socket.send(JSON.stringify(build(deps.sessionId())));
  };

  const session: AgentSession = {
    started: () => send("started", (id) => outgoing.sessionStarted(id, deps.clock.now())),
    keepAlive: () => send("keepAlive", (id) => outgoing.keepAlive(id, deps.clock.now())),
    user: (message) => send("user", (id) => outgoing.user(id, message)),
    userCancel: (runId) => send("userCancel", (id) => outgoing.userCancel(id, runId)),
    toolCompleted: (callId, result) => send("toolCompleted", (id) => outgoing.toolCompleted(id, callId, result)),
    toolFailed: (callId, code, message) => send("toolFailed", (id) => outgoing.toolFailed(id, callId, code, message)),
  };

  const startKeepAlive = () => {
    keepAliveTimer ??= deps.clock.setInterval(() => {
      if (socket?.readyState === SOCKET_OPEN) session.keepAlive();
    }, KEEP_ALIVE_MS);
  };

  const gatePasses = async (): Promise<boolean> => {
    const status = await deps.readStatus().catch(() => null);
    return status === null || (status.installed && deps.apiKey().trim() !== "");
  };

  return {
    async updateGate() {
      if (!(await gatePasses())) return false;
      initWebSocket();
      startKeepAlive();
      return true;
    },
    initWebSocket,
    session,
    state,
  };
}
