// @vitest-environment happy-dom
import { encodeArgs, invoke, isDesktop, listen, setBridgeTransport, windowLabel, NOT_DESKTOP_MESSAGE } from "./bridge";

interface SentRequest {
  command: string;
  contentType: string;
  body: unknown;
}

let respond: (request: SentRequest) => Promise<Response> = async () => new Response("", { status: 500 });

function installInjectedBridge(label = "wf-wf-1700000000000") {
  const handlers = new Map<number, (e: { event: string; payload: unknown }) => void>();
  let next = 1;
  window.__PARVEL__ = Object.freeze({
    label,
    send: (command: string, contentType: string, body: unknown) => respond({ command, contentType, body }),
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

describe("calls over fetch", () => {
  beforeEach(() => installInjectedBridge());

  it("sends JSON arguments for the command", async () => {
    const sent = stubSend(() => json({ ok: 1 }));
    await expect(invoke("plugin:store|get", { rid: 3, key: "settings" })).resolves.toEqual({ ok: 1 });
    expect(sent[0]!.command).toBe("plugin:store|get");
    expect(sent[0]!.contentType).toBe("application/json");
    expect(JSON.parse(sent[0]!.body as string)).toEqual({ rid: 3, key: "settings" });
  });

  it("sends top-level byte arguments as binary segments, not as number arrays", async () => {
    const sent = stubSend(() => json(null));
    const backing = new Uint8Array([9, 9, 1, 2, 3, 9]);
    const view = backing.subarray(2, 5);
    const buffer = new Uint8Array([7, 8]).buffer;
    await invoke("save_image_bytes", { workflowId: "wf-1234", bytes: view, extra: buffer, ext: "png" });

    expect(sent[0]!.contentType).toBe("application/x-parvel-args");
    const { head, segments, trailing } = decodeFramed(await bodyBytes(sent[0]!.body));
    expect(head.args).toEqual({ workflowId: "wf-1234", ext: "png" });
    expect(head.binary).toEqual([["bytes", 3], ["extra", 2]]);
    expect(segments.map((s) => [...s])).toEqual([[1, 2, 3], [7, 8]]);
    expect(trailing).toBe(0);
  });

  it("resolves raw answers as an ArrayBuffer", async () => {
    const raw = new Uint8Array([66, 76, 75, 50]);
    stubSend(() => new Response(raw, { status: 200, headers: { "Content-Type": "application/octet-stream" } }));
    const answer = await invoke<ArrayBuffer>("text_block_index", { path: "/p" });
    expect(answer).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(answer)]).toEqual([...raw]);
  });

  it("rejects a failed command with its error text", async () => {
    stubSend(() => new Response("非法的 workflow_id", { status: 400, headers: { "Content-Type": "text/plain; charset=utf-8" } }));
    await expect(invoke("remove_workflow", { workflowId: "x" })).rejects.toBe("非法的 workflow_id");
  });

  it("rejects refused calls and transport failures with a text", async () => {
    stubSend(() => new Response("", { status: 403 }));
    await expect(invoke("remove_workflow", {})).rejects.toBe("调用被拒绝: remove_workflow");
    stubSend(() => {
      throw new TypeError("Load failed");
    });
    await expect(invoke("remove_workflow", {})).rejects.toBe("Load failed");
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
