// Page side of the page–core bridge (docs/bridge.md): commands with JSON arguments go out
// through the injected window.__PARVEL__.invoke (the shell's message handler), those with byte
// arguments through its send (same-origin POSTs to app://localhost/__ipc/<command>); events come
// in through the same object.

export type InvokeArgs = Record<string, unknown>;

export interface BridgeEvent<T = unknown> {
  event: string;
  payload: T;
}

export type EventHandler<T = unknown> = (event: BridgeEvent<T>) => void;
export type Unlisten = () => void;

/** What the page needs of the desktop shell; the real one wraps window.__PARVEL__, tests inject fakes. */
export interface BridgeTransport {
  readonly label: string;
  invoke(command: string, args: InvokeArgs): Promise<unknown>;
  listen(event: string, handler: EventHandler): Unlisten;
}

interface InjectedBridge {
  readonly label: string;
  /** Calls with JSON arguments: resolves with the answer's JSON text or its bytes, rejects with an Error. */
  invoke(command: string, args: string): Promise<string | ArrayBuffer>;
  /** Sends one call as a request; the shell's script adds the key, which the page never sees. */
  send(command: string, contentType: string, body: string | Uint8Array<ArrayBuffer>, argsHead?: string): Promise<Response>;
  listen(event: string, handler: EventHandler): number;
  unlisten(id: number): void;
}

declare global {
  interface Window {
    __PARVEL__?: InjectedBridge;
  }
}

const BINARY_ARGS_TYPE = "application/x-parvel-args";

/**
 * JSON arguments longer than this go as a request body: the message handler copies a text
 * through several forms on its way, which costs more than a request for large ones.
 */
export const MESSAGE_ARGS_LIMIT = 256 * 1024;

/** Text every call rejects with outside the desktop application. */
export const NOT_DESKTOP_MESSAGE = "此操作仅支持桌面版";

let injectedTransport: BridgeTransport | null | undefined;

/** Replaces the transport (tests); null means "a plain browser", undefined restores the default. */
export function setBridgeTransport(transport: BridgeTransport | null | undefined): void {
  injectedTransport = transport;
}

function currentTransport(): BridgeTransport | null {
  if (injectedTransport !== undefined) return injectedTransport;
  const injected = typeof window === "undefined" ? undefined : window.__PARVEL__;
  return injected ? fetchTransport(injected) : null;
}

/** True inside the desktop application: the shell's bridge object is present. */
export function isDesktop(): boolean {
  return currentTransport() !== null;
}

/** This window's label; a plain browser counts as "main". */
export function windowLabel(): string {
  return currentTransport()?.label ?? "main";
}

/** Calls a command; resolves with its JSON answer or an ArrayBuffer, rejects with the error text. */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  const transport = currentTransport();
  if (!transport) return Promise.reject(NOT_DESKTOP_MESSAGE);
  return transport.invoke(command, args) as Promise<T>;
}

/** Listens to a core event; outside the desktop application nothing ever arrives. */
export function listen<T = unknown>(event: string, handler: EventHandler<T>): Unlisten {
  const transport = currentTransport();
  if (!transport) return () => {};
  return transport.listen(event, handler as EventHandler);
}

function fetchTransport(injected: InjectedBridge): BridgeTransport {
  return {
    label: injected.label,
    invoke: (command, args) => invokeOverFetch(injected, command, args),
    listen(event, handler) {
      const id = injected.listen(event, handler);
      return () => injected.unlisten(id);
    },
  };
}

async function invokeOverFetch(injected: InjectedBridge, command: string, args: InvokeArgs): Promise<unknown> {
  const { body, contentType, argsHead } = encodeArgs(args);
  if (typeof body === "string" && body.length <= MESSAGE_ARGS_LIMIT) return invokeOverMessage(injected, command, body);
  let response: Response;
  try {
    response = await injected.send(command, contentType, body, argsHead);
  } catch (error) {
    throw transportFailureText(error);
  }
  return decodeAnswer(command, response);
}

async function invokeOverMessage(injected: InjectedBridge, command: string, args: string): Promise<unknown> {
  let answer: string | ArrayBuffer;
  try {
    answer = await injected.invoke(command, args);
  } catch (error) {
    throw transportFailureText(error);
  }
  if (typeof answer !== "string") return answer;
  return answer === "" ? null : JSON.parse(answer);
}

function transportFailureText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  return String(error);
}

async function decodeAnswer(command: string, response: Response): Promise<unknown> {
  if (response.status === 200) {
    const type = response.headers.get("Content-Type") ?? "";
    if (type.startsWith("application/octet-stream")) return response.arrayBuffer();
    const text = await response.text();
    return text === "" ? null : JSON.parse(text);
  }
  const text = await response.text().catch(() => "");
  if (response.status === 400) throw text;
  if (response.status === 403) throw text || `调用被拒绝: ${command}`;
  throw text || `调用失败 (HTTP ${response.status}): ${command}`;
}

type BinaryValue = ArrayBuffer | ArrayBufferView;

function isBinary(value: unknown): value is BinaryValue {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

function bytesOf(value: BinaryValue): Uint8Array<ArrayBuffer> {
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  return new Uint8Array(value.buffer as ArrayBuffer, value.byteOffset, value.byteLength);
}

const SEGMENT_BODY_TYPE = "application/x-parvel-segment";

/** Longest head a segment body carries in its header; a longer one goes framed. */
export const SEGMENT_HEAD_LIMIT = 8 * 1024;

export interface EncodedArgs {
  body: string | Uint8Array<ArrayBuffer>;
  contentType: string;
  /** The head of a segment body, percent-encoded for the X-Parvel-Args header. */
  argsHead?: string;
}

/**
 * JSON when no top-level value is binary. One binary value goes as the body itself, untouched,
 * its head (the other arguments and its name and length) in a header: a large payload is then
 * never copied in the page. Otherwise the framed form: u32 LE length, the JSON head naming each
 * binary key and its length, then the segments in that order, copied into one Uint8Array
 * (WebKitGTK crashes reading a Blob request body), never into a JSON array.
 */
export function encodeArgs(args: InvokeArgs): EncodedArgs {
  const plain: InvokeArgs = {};
  const binary: [string, number][] = [];
  const segments: Uint8Array<ArrayBuffer>[] = [];
  for (const [name, value] of Object.entries(args)) {
    if (isBinary(value)) {
      const bytes = bytesOf(value);
      binary.push([name, bytes.byteLength]);
      segments.push(bytes);
    } else {
      plain[name] = value;
    }
  }
  if (binary.length === 0) return { body: JSON.stringify(plain), contentType: "application/json" };
  const headText = JSON.stringify({ args: plain, binary });
  if (segments.length === 1) {
    const argsHead = encodeURIComponent(headText);
    if (argsHead.length <= SEGMENT_HEAD_LIMIT) return { body: segments[0]!, contentType: SEGMENT_BODY_TYPE, argsHead };
  }
  const head = new TextEncoder().encode(headText);
  const total = segments.reduce((sum, s) => sum + s.byteLength, 4 + head.byteLength);
  const frame = new Uint8Array(total);
  new DataView(frame.buffer).setUint32(0, head.byteLength, true);
  frame.set(head, 4);
  let offset = 4 + head.byteLength;
  for (const segment of segments) {
    frame.set(segment, offset);
    offset += segment.byteLength;
  }
  return { body: frame, contentType: BINARY_ARGS_TYPE };
}
