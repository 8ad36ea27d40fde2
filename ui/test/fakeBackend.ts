// A stand-in for the backend service inside one test: answers requests from scripted routes,
// records what was sent, and hands out push sockets that the test opens, feeds and drops.

import type { BackendRuntime, PushSocket } from "../backend";
import { FakeStoreBus } from "./fakeStoreBus";
import { openStoresWindow } from "./loadPage";

export const FAKE_BACKEND_BASE = "http://127.0.0.1:8000";

export interface SentRequest {
  method: string;
  /** The path and query after the base address. */
  path: string;
  headers: Headers;
  body: string | null;
}

/**
 * A JSON answer (`body`, or `raw` text as it is, or a `stream` of bytes as it comes), a transport
 * failure, or no answer until aborted.
 */
export type FakeReply =
  | { status?: number; statusText?: string; body?: unknown; raw?: string; stream?: ReadableStream<Uint8Array>; headers?: Record<string, string> }
  | { fail: string }
  | "hang";

type Route = (request: SentRequest) => FakeReply | Promise<FakeReply>;

export class FakeSocket implements PushSocket {
  readyState = 0;
  readonly sent: string[] = [];
  closedByPage = false;
  onopen: PushSocket["onopen"] = null;
  onmessage: PushSocket["onmessage"] = null;
  onerror: PushSocket["onerror"] = null;
  onclose: PushSocket["onclose"] = null;

  constructor(readonly url: string) {}

  open(): void {
    this.readyState = 1;
    this.onopen?.({});
  }

  receive(data: unknown): void {
    this.onmessage?.({ data: typeof data === "string" ? data : JSON.stringify(data) });
  }

  /** The connection ends from the far side. */
  drop(): void {
    this.readyState = 3;
    this.onerror?.({});
    this.onclose?.({});
  }

  send(data: string): void {
    this.sent.push(data);
  }

  close(): void {
    this.closedByPage = true;
    this.readyState = 3;
    this.onclose?.({});
  }
}

export const ENDLESS_CHUNK_BYTES = 64 * 1024;

/**
 * A body that never ends, one chunk (the same bytes) after another, counting what the page took of
 * it. Past `tripwire` bytes it fails, so that a reader without a bound ends with an error instead
 * of going on for ever.
 */
export function endlessBody({ tripwire = 64 * 1024 * 1024, chunkBytes = ENDLESS_CHUNK_BYTES } = {}) {
  const seen = { bytes: 0, cancelled: false };
  const chunk = new TextEncoder().encode(`{"text":"${"a".repeat(chunkBytes - 9)}`);
  const stream = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (seen.bytes >= tripwire) {
        controller.error(new Error(`read on past ${tripwire} bytes`));
        return;
      }
      seen.bytes += chunk.byteLength;
      controller.enqueue(chunk);
    },
    cancel() {
      seen.cancelled = true;
    },
  });
  return { stream, seen };
}

function abortError(): Error {
  return Object.assign(new Error("The operation was aborted."), { name: "AbortError" });
}

export class FakeBackend {
  readonly requests: SentRequest[] = [];
  readonly sockets: FakeSocket[] = [];
  private readonly routes = new Map<string, Route>();

  /** Answers "METHOD /path" (query included when the route names one). */
  on(method: string, path: string, reply: FakeReply | Route): this {
    this.routes.set(`${method} ${path}`, typeof reply === "function" ? reply : () => reply);
    return this;
  }

  requestsTo(path: string): SentRequest[] {
    return this.requests.filter((request) => request.path === path || request.path.startsWith(`${path}?`));
  }

  lastSocket(): FakeSocket | undefined {
    return this.sockets.at(-1);
  }

  readonly fetch: BackendRuntime["fetch"] = async (url, init) => {
    const request: SentRequest = {
      method: init.method ?? "GET",
      path: url.startsWith(FAKE_BACKEND_BASE) ? url.slice(FAKE_BACKEND_BASE.length) : url,
      headers: new Headers(init.headers),
      body: typeof init.body === "string" ? init.body : null,
    };
    this.requests.push(request);
    const route = this.routes.get(`${request.method} ${request.path}`) ?? this.routes.get(`${request.method} ${request.path.split("?")[0]}`);
    const reply: FakeReply = route ? await route(request) : { status: 404, body: { message: "no such route" } };
    const signal = init.signal;
    if (signal?.aborted) throw abortError();
    if (reply === "hang") {
      return new Promise<Response>((_resolve, reject) => signal?.addEventListener("abort", () => reject(abortError())));
    }
    if ("fail" in reply) throw new TypeError(reply.fail);
    const text = reply.raw ?? (reply.body === undefined ? "" : JSON.stringify(reply.body));
    return new Response(reply.stream ?? (text === "" ? null : text), {
      status: reply.status ?? 200,
      statusText: reply.statusText ?? "",
      headers: reply.headers,
    });
  };

  readonly openSocket: BackendRuntime["openSocket"] = (url) => {
    const socket = new FakeSocket(url);
    this.sockets.push(socket);
    return socket;
  };
}

/** A window on the bus whose stores are started and whose backend client talks to the fake. */
export async function openBackendWindow(bus: FakeStoreBus, backend: FakeBackend, label = "main") {
  const { bridge, stores } = await openStoresWindow(bus, label);
  const api = await import("../backend");
  api.setBackendRuntime({ fetch: backend.fetch, openSocket: backend.openSocket });
  return { bridge, stores, api };
}

export const TEST_START_TIME = 1_800_000_000_000;

/**
 * For each test of the calling file: a fresh store bus and backend, and fake timers from a fixed
 * time. `open` seeds the application store file and opens a window on both.
 */
export function backendTestBed() {
  let bus = new FakeStoreBus();
  let backend = new FakeBackend();
  beforeEach(() => {
    bus = new FakeStoreBus();
    backend = new FakeBackend();
    vi.useFakeTimers({ now: TEST_START_TIME });
  });
  afterEach(() => vi.useRealTimers());
  return {
    get bus() {
      return bus;
    },
    get backend() {
      return backend;
    },
    open(stored: Record<string, unknown> = {}, label = "main") {
      bus.seedFile("parvel2-store.json", stored);
      return openBackendWindow(bus, backend, label);
    },
  };
}
