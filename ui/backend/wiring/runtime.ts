// What the backend client takes from its surroundings: the transport, the socket and the clock.
// The page uses the web view's own; tests put in fakes.

export type TimerHandle = ReturnType<typeof setTimeout>;

export interface Clock {
  now(): number;
  setTimeout(run: () => void, ms: number): TimerHandle;
  clearTimeout(handle: TimerHandle): void;
  setInterval(run: () => void, ms: number): TimerHandle;
  clearInterval(handle: TimerHandle): void;
}

/** The part of a WebSocket the push socket uses. */
export interface PushSocket {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onclose: ((event: unknown) => void) | null;
  send(data: string): void;
  close(): void;
}

export const SOCKET_OPEN = 1;

export interface BackendRuntime {
  fetch(url: string, init: RequestInit): Promise<Response>;
  openSocket(url: string): PushSocket;
  clock: Clock;
}

// Looked up at each call, so that timers and transports replaced later are the ones used.
const pageClock: Clock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle),
  setInterval: (run, ms) => setInterval(run, ms),
  clearInterval: (handle) => clearInterval(handle),
};

const pageRuntime: BackendRuntime = {
  fetch: (url, init) => fetch(url, init),
  openSocket: (url) => new WebSocket(url) as unknown as PushSocket,
  clock: pageClock,
};

let current: BackendRuntime = pageRuntime;

export function backendRuntime(): BackendRuntime {
  return current;
}

/** Replaces parts of the runtime (tests); the parts not given stay the page's own. */
export function setBackendRuntime(parts: Partial<BackendRuntime>): void {
  current = { ...pageRuntime, ...parts };
}
