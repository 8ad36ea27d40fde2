// @vitest-environment happy-dom
import { encodeArgs, invoke, isDesktop, listen, setBridgeTransport, windowLabel, MESSAGE_ARGS_LIMIT, NOT_DESKTOP_MESSAGE, SEGMENT_HEAD_LIMIT } from "./bridge";

interface SentRequest {
  command: string;
  contentType: string;
  body: unknown;
  argsHead?: string;
}

interface PostedCall {
  command: string;
  args: string;
}

let respond: (request: SentRequest) => Promise<Response> = async () => new Response("", { status: 500 });
let answerMessage: (call: PostedCall) => Promise<string | ArrayBuffer> = async () => {
  throw new Error("no handler");
};

function installInjectedBridge(label = "wf-wf-1700000000000") {
  const handlers = new Map<number, (e: { event: string; payload: unknown }) => void>();
  let next = 1;
  window.__PARVEL__ = Object.freeze({
    label,
    invoke: (command: string, args: string) => answerMessage({ command, args }),
    send: (command: string, contentType: string, body: unknown, argsHead?: string) =>
      respond({ command, contentType, body, ...(argsHead === undefined ? {} : { argsHead }) }),
    listen(_event: string, handler: (e: { event: string; payload: unknown }) => void) {
      handlers.set(next, handler);
      return next++;
    },
    unlisten(id: number) {
      handlers.delete(id);
    },
  });
  return handlers;
}

/** Answers the calls the page sends through the injected object. */
function stubSend(answer: (request: SentRequest) => Response): SentRequest[] {
  const sent: SentRequest[] = [];
  respond = async (request) => {
    sent.push(request);
    return answer(request);
  };
  return sent;
}

/** Answers the calls the page posts to the message handler through the injected object. */
function stubInvoke(answer: (call: PostedCall) => string | ArrayBuffer): PostedCall[] {
  const posted: PostedCall[] = [];
  answerMessage = async (call) => {
    posted.push(call);
    return answer(call);
  };
  return posted;
}

async function bodyBytes(body: unknown): Promise<Uint8Array> {
  // One buffer, never a Blob: WebKitGTK cannot read Blob request bodies.
  expect(body).toBeInstanceOf(Uint8Array);
  return body as Uint8Array;
}

/** Splits an application/x-parvel-args body into its JSON head and its segments. */
function decodeFramed(bytes: Uint8Array) {
  const headLength = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
  const head = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headLength))) as {
    args: Record<string, unknown>;
    binary: [string, number][];
  };
  let offset = 4 + headLength;
  const segments = head.binary.map(([, length]) => {
    const segment = bytes.subarray(offset, offset + length);
    offset += length;
    return segment;
  });
  return { head, segments, trailing: bytes.length - offset };
}

const json = (value: unknown) =>
  new Response(JSON.stringify(value), { status: 200, headers: { "Content-Type": "application/json" } });

afterEach(() => {
  delete window.__PARVEL__;
  setBridgeTransport(undefined);
  vi.unstubAllGlobals();
});

describe("desktop detection", () => {
  it("is a plain browser without the injected object, where calls reject and events never come", async () => {
    expect(isDesktop()).toBe(false);
    expect(windowLabel()).toBe("main");
    await expect(invoke("get_app_data_dir")).rejects.toBe(NOT_DESKTOP_MESSAGE);
    expect(() => listen("x", () => {})()).not.toThrow();
  });

  it("takes the label from the injected object", () => {
    installInjectedBridge("login-window");
    expect(isDesktop()).toBe(true);
    expect(windowLabel()).toBe("login-window");
  });
});

describe("calls with JSON arguments, through the message handler", () => {
  beforeEach(() => installInjectedBridge());

  it("posts the arguments as JSON text and parses the answer", async () => {
    const posted = stubInvoke(() => JSON.stringify({ ok: 1 }));
    await expect(invoke("plugin:store|get", { rid: 3, key: "settings" })).resolves.toEqual({ ok: 1 });
    expect(posted).toEqual([{ command: "plugin:store|get", args: JSON.stringify({ rid: 3, key: "settings" }) }]);
  });

  it("resolves an answer of bytes as the ArrayBuffer the injected object collected", async () => {
    const raw = new Uint8Array([66, 76, 75, 50]).buffer;
    stubInvoke(() => raw);
    await expect(invoke<ArrayBuffer>("text_block_index", { path: "/p" })).resolves.toBe(raw);
  });

  it("sends JSON arguments past the message limit as a request instead", async () => {
    const posted = stubInvoke(() => "null");
    const sent = stubSend(() => json(7));
    const long = "x".repeat(MESSAGE_ARGS_LIMIT);
    await expect(invoke("plugin:store|set", { value: long })).resolves.toBe(7);
    expect(posted).toEqual([]);
    expect(sent.map((r) => [r.command, r.contentType, r.body])).toEqual([
      ["plugin:store|set", "application/json", JSON.stringify({ value: long })],
    ]);
  });

  it("rejects a failed or refused call with its error text", async () => {
    stubInvoke(() => {
      throw new Error("非法的 workflow_id");
    });
    await expect(invoke("remove_workflow", { workflowId: "x" })).rejects.toBe("非法的 workflow_id");
  });
});

describe("calls with byte arguments, over fetch", () => {
  beforeEach(() => installInjectedBridge());
  const bytes = new Uint8Array([1, 2]);

  it("sends top-level byte arguments as binary segments, not as number arrays", async () => {
    const sent = stubSend(() => json(null));
    const backing = new Uint8Array([9, 9, 1, 2, 3, 9]);
    const view = backing.subarray(2, 5);
    const buffer = new Uint8Array([7, 8]).buffer;
    await invoke("save_image_bytes", { workflowId: "wf-1234", bytes: view, extra: buffer, ext: "png" });

    expect(sent[0]!.command).toBe("save_image_bytes");
    expect(sent[0]!.contentType).toBe("application/x-parvel-args");
    const { head, segments, trailing } = decodeFramed(await bodyBytes(sent[0]!.body));
    expect(head.args).toEqual({ workflowId: "wf-1234", ext: "png" });
    expect(head.binary).toEqual([["bytes", 3], ["extra", 2]]);
    expect(segments.map((s) => [...s])).toEqual([[1, 2, 3], [7, 8]]);
    expect(trailing).toBe(0);
  });

  it("sends one byte argument as the body itself, untouched, its head in a header", async () => {
    const sent = stubSend(() => json(null));
    const backing = new Uint8Array([9, 1, 2, 3, 9]);
    await invoke("save_video_bytes", { workflowId: "wf-1234", bytes: backing.subarray(1, 4), name: "片.mp4" });
    expect(sent[0]!.contentType).toBe("application/x-parvel-segment");
    const body = sent[0]!.body as Uint8Array;
    expect(body.buffer).toBe(backing.buffer);
    expect([...body]).toEqual([1, 2, 3]);
    expect(JSON.parse(decodeURIComponent(sent[0]!.argsHead!))).toEqual({
      args: { workflowId: "wf-1234", name: "片.mp4" },
      binary: [["bytes", 3]],
    });

    // A head too long for a header goes framed instead.
    const name = "x".repeat(SEGMENT_HEAD_LIMIT);
    await invoke("save_video_bytes", { bytes: backing, name });
    expect(sent[1]!.contentType).toBe("application/x-parvel-args");
    expect(sent[1]!.argsHead).toBeUndefined();
    const { head, segments } = decodeFramed(await bodyBytes(sent[1]!.body));
    expect(head.args).toEqual({ name });
    expect([...segments[0]!]).toEqual([...backing]);
  });

  it("resolves JSON answers as values and raw answers as an ArrayBuffer", async () => {
    stubSend(() => json({ ok: 1 }));
    await expect(invoke("save_video_bytes", { bytes })).resolves.toEqual({ ok: 1 });
    const raw = new Uint8Array([66, 76, 75, 50]);
    stubSend(() => new Response(raw, { status: 200, headers: { "Content-Type": "application/octet-stream" } }));
    const answer = await invoke<ArrayBuffer>("save_video_bytes", { bytes });
    expect(answer).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(answer)]).toEqual([...raw]);
  });

  it("rejects a failed command with its error text", async () => {
    stubSend(() => new Response("非法的 workflow_id", { status: 400, headers: { "Content-Type": "text/plain; charset=utf-8" } }));
    await expect(invoke("save_video_bytes", { workflowId: "x", bytes })).rejects.toBe("非法的 workflow_id");
  });

  it("rejects refused calls and transport failures with a text", async () => {
    stubSend(() => new Response("", { status: 403 }));
    await expect(invoke("save_video_bytes", { bytes })).rejects.toBe("调用被拒绝: save_video_bytes");
    stubSend(() => {
      throw new TypeError("Load failed");
    });
    await expect(invoke("save_video_bytes", { bytes })).rejects.toBe("Load failed");
  });
});

describe("events", () => {
  it("delivers events through the injected object and stops after unlisten", () => {
    const handlers = installInjectedBridge();
    const seen: unknown[] = [];
    const unlisten = listen("parvel-agent-progress", (e) => seen.push(e.payload));
    for (const handler of handlers.values()) handler({ event: "parvel-agent-progress", payload: { percent: 5 } });
    unlisten();
    expect(handlers.size).toBe(0);
    expect(seen).toEqual([{ percent: 5 }]);
  });
});

describe("encodeArgs", () => {
  it("keeps plain arguments as JSON text", () => {
    expect(encodeArgs({ paths: ["/a"], n: 1 })).toEqual({ body: '{"paths":["/a"],"n":1}', contentType: "application/json" });
  });
});
