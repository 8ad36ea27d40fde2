// The push socket: one per window while a user or guest token exists, pinged, reconnected 1 s and
// then every 2 s after a loss, and switched at once to a new token.

import type { JsonRecord } from "@/kit";
import { pushSocketAddress } from "../model/addresses";
import { createListeners } from "../model/listeners";
import { parsePushFrame } from "../model/pushMessage";
import { RetryDelay } from "../model/retryDelay";
import { backendBase } from "./base";
import { backendRuntime, SOCKET_OPEN, type PushSocket, type TimerHandle } from "./runtime";
import { getTokens, onTokensChange } from "./tokens";

const PING_INTERVAL_MS = 30_000;
const FIRST_RECONNECT_MS = 1_000;
const LATER_RECONNECT_MS = 2_000;

let socket: PushSocket | null = null;
let socketToken: string | null = null;
let reconnectTimer: TimerHandle | null = null;
let pingTimer: TimerHandle | null = null;
const reconnectDelay = new RetryDelay(FIRST_RECONNECT_MS, LATER_RECONNECT_MS);
let started = false;

const stateListeners = createListeners<[boolean]>();
const modelsListeners = createListeners<[]>();
const taskListeners = createListeners<[JsonRecord, JsonRecord | null]>();

/** The user token, else the guest token. */
function tokenForSocket(): string | null {
  const { userToken, guestToken } = getTokens();
  return userToken ?? guestToken;
}

function cancelReconnect(): void {
  if (reconnectTimer !== null) backendRuntime().clock.clearTimeout(reconnectTimer);
  reconnectTimer = null;
}

function stopPing(): void {
  if (pingTimer !== null) backendRuntime().clock.clearInterval(pingTimer);
  pingTimer = null;
}

function ping(target: PushSocket): void {
  try {
    if (target.readyState === SOCKET_OPEN) target.send("ping");
  } catch {
    // The close that follows a broken socket reconnects.
  }
}

function handleFrame(data: unknown): void {
  const message = parsePushFrame(data);
  if (message?.type === "models") modelsListeners.notify();
  else if (message?.type === "task") taskListeners.notify(message.task, message.wallet);
}

function connect(token: string): void {
  let opened: PushSocket;
  try {
    opened = backendRuntime().openSocket(pushSocketAddress(backendBase(), token));
  } catch {
    // Not retried until the next token change or "online" event.
    return;
  }
  socket = opened;
  socketToken = token;
  opened.onopen = () => {
    if (socket !== opened) {
      opened.close();
      return;
    }
    reconnectDelay.reset();
    cancelReconnect();
    stopPing();
    pingTimer = backendRuntime().clock.setInterval(() => ping(opened), PING_INTERVAL_MS);
    stateListeners.notify(true);
  };
  opened.onmessage = (event) => {
    if (socket === opened) handleFrame(event.data);
  };
  opened.onerror = () => {};
  opened.onclose = () => {
    if (socket !== opened) return;
    socket = null;
    stopPing();
    stateListeners.notify(false);
    scheduleReconnect();
  };
}

function scheduleReconnect(): void {
  if (reconnectTimer !== null) return;
  if (tokenForSocket() === null) {
    socketToken = null;
    return;
  }
  reconnectTimer = backendRuntime().clock.setTimeout(() => {
    reconnectTimer = null;
    if (socket !== null) return;
    const token = tokenForSocket();
    if (token === null) socketToken = null;
    else connect(token);
  }, reconnectDelay.take());
}

/** Forgets the socket before closing it, so that its close neither reconnects nor tells anyone. */
function dropSocket(): void {
  cancelReconnect();
  stopPing();
  const old = socket;
  socket = null;
  socketToken = null;
  try {
    old?.close();
  } catch {
    // Already gone.
  }
  reconnectDelay.reset();
}

function followTokens(): void {
  const token = tokenForSocket();
  if (token === socketToken) return;
  dropSocket();
  if (token !== null) connect(token);
}

function reconnectWhenOnline(): void {
  if (socket !== null) return;
  cancelReconnect();
  reconnectDelay.reset();
  const token = tokenForSocket();
  if (token !== null) connect(token);
}

/** Once per page. */
export function startPushSocket(): void {
  if (started) return;
  started = true;
  onTokensChange(followTokens);
  window.addEventListener("online", reconnectWhenOnline);
  const token = tokenForSocket();
  if (token !== null) connect(token);
}

export function isPushSocketOpen(): boolean {
  return socket !== null && socket.readyState === SOCKET_OPEN;
}

/** True when a socket opens, false when the current one closes. */
export function onPushSocketState(listener: (open: boolean) => void): () => void {
  return stateListeners.add(listener);
}

export function onModelsMessage(listener: () => void): () => void {
  return modelsListeners.add(listener);
}

export function onTaskMessage(listener: (task: JsonRecord, wallet: JsonRecord | null) => void): () => void {
  return taskListeners.add(listener);
}
