import { FakeAgentSocket } from "@/test/fakeAgentSocket";
import { createAgentConnection, type AgentGateStatus } from "./connection";
import { FRAME_BOUNDS, type IncomingHandlers } from "./model/incoming";

const URL = "ws://127.0.0.1:8787/agent";
const NOW = 1_700_000_000_999;

interface Setup {
  status?: () => Promise<AgentGateStatus | null>;
  apiKey?: string;
}

function setup({ status = async () => null, apiKey = "" }: Setup = {}) {
  const page = { workflow: "wf-1000", apiKey };
  const handlers = {
    task: vi.fn(),
    working: vi.fn(),
    assistant: vi.fn(),
    toolStarted: vi.fn(),
    tool: vi.fn(),
  } satisfies IncomingHandlers;
  const tooLong = vi.fn();
  const connection = createAgentConnection({
    url: URL,
    openSocket: (url) => new FakeAgentSocket(url),
    clock: {
      now: () => Date.now(),
      setTimeout: (run, ms) => setTimeout(run, ms),
      setInterval: (run, ms) => setInterval(run, ms),
    },
    sessionId: () => page.workflow,
    readStatus: status,
    apiKey: () => page.apiKey,
    handlers,
    frameTooLong: tooLong,
  });
  return { connection, handlers, page, tooLong };
}

const socket = () => FakeAgentSocket.last()!;
const sentTypes = (s: FakeAgentSocket) => s.messages().map((m) => m.type);

beforeEach(() => {
  FakeAgentSocket.created.length = 0;
  vi.useFakeTimers({ now: NOW });
});

afterEach(() => vi.useRealTimers());

describe("the opening gate", () => {
  it.each([
    ["the status is unknown", async () => null, "", true],
    ["the status command fails", () => Promise.reject("boom"), "", true],
    ["installed with a key", async () => ({ installed: true }), "  sk-1 ", true],
    ["installed with a blank key", async () => ({ installed: true }), "   ", false],
    ["not installed", async () => ({ installed: false }), "sk-1", false],
  ])("when %s, opening is %s", async (_case, status, apiKey, opens) => {
    const { connection } = setup({ status: status as Setup["status"], apiKey });
    await expect(connection.updateGate()).resolves.toBe(opens);
    expect(FakeAgentSocket.created.map((s) => s.url)).toEqual(opens ? [URL] : []);
  });

  it("opens nothing until a key is saved, then one socket and one keep-alive for two calls in a row", async () => {
    const { connection, page } = setup({ status: async () => ({ installed: true }) });
    await connection.updateGate();
    page.apiKey = "sk";
    await Promise.all([connection.updateGate(), connection.updateGate()]);
    expect(FakeAgentSocket.created).toHaveLength(1);

    socket().open();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(sentTypes(socket())).toEqual(["session_started", "keep_alive"]);
  });
});

describe("the connection's life", () => {
  it("announces the session on every open, with the then current workflow, and keeps it alive", async () => {
    const { connection, page } = setup();
    await connection.updateGate();
    expect(connection.state.getState()).toBe("closed");
    socket().open();
    expect(connection.state.getState()).toBe("open");
    expect(socket().sent).toEqual([`{"type":"session_started","session_id":"wf-1000","timestamp":1700000000}`]);

    await vi.advanceTimersByTimeAsync(10_000);
    expect(socket().sent[1]).toBe(`{"type":"keep_alive","session_id":"wf-1000","timestamp":1700000010}`);

    page.workflow = "wf-2000";
    socket().drop();
    await vi.advanceTimersByTimeAsync(1_000);
    socket().open();
    expect(socket().messages()[0]).toEqual({ type: "session_started", session_id: "wf-2000", timestamp: 1700000011 });
  });

  it("reconnects after 1 s, then every 2 s, and from 1 s again after an open", async () => {
    const { connection } = setup();
    await connection.updateGate();
    const openedAt: number[] = [];
    const dropAndWait = async (ms: number) => {
      socket().drop();
      const before = FakeAgentSocket.created.length;
      await vi.advanceTimersByTimeAsync(ms - 1);
      expect(FakeAgentSocket.created).toHaveLength(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(FakeAgentSocket.created).toHaveLength(before + 1);
      openedAt.push(Date.now() - NOW);
    };
    await dropAndWait(1_000);
    await dropAndWait(2_000);
    await dropAndWait(2_000);
    socket().open();
    await dropAndWait(1_000);
    expect(openedAt).toEqual([1_000, 3_000, 5_000, 6_000]);
    expect(connection.state.getState()).toBe("closed");
  });

  it("an error only marks the state closed; the close that follows reconnects", async () => {
    const { connection } = setup();
    await connection.updateGate();
    socket().open();
    socket().onerror?.({});
    expect(connection.state.getState()).toBe("closed");
    await vi.advanceTimersByTimeAsync(5_000);
    expect(FakeAgentSocket.created).toHaveLength(1);
  });

  it("keep-alive ticks while disconnected send nothing and raise nothing", async () => {
    const { connection } = setup();
    await connection.updateGate();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(FakeAgentSocket.created.every((s) => s.sent.length === 0)).toBe(true);
  });
});

describe("the session operations", () => {
  it("refuse before the socket exists and while it is not open", async () => {
    const { connection } = setup();
    expect(() => connection.session.userCancel("r1")).toThrow("[agent] session.userCancel called before initWebSocket()");
    connection.initWebSocket();
    expect(() => connection.session.keepAlive()).toThrow("[ws] send called while socket is not open (readyState=0)");
    socket().open();
    socket().drop();
    expect(() => connection.session.user({ id: "msg-1", role: "user", content: "x" })).toThrow(
      "[ws] send called while socket is not open (readyState=3)",
    );
  });

  it("write each message's keys in their fixed order", async () => {
    const { connection } = setup();
    connection.initWebSocket();
    socket().open();
    const { session } = connection;
    session.user({ id: "msg-abc", role: "user", content: "hi" });
    session.userCancel("run-1");
    session.toolCompleted("call-1", { node_id: "text-1" });
    session.toolFailed("call-2", "node_not_found", "No node found for id: x");
    expect(socket().sent.slice(1)).toEqual([
      `{"type":"user","session_id":"wf-1000","message":{"id":"msg-abc","role":"user","content":"hi"}}`,
      `{"type":"user_cancel","session_id":"wf-1000","run_id":"run-1"}`,
      `{"type":"tool_completed","session_id":"wf-1000","tool_call_id":"call-1","result":{"node_id":"text-1"}}`,
      `{"type":"tool_failed","session_id":"wf-1000","tool_call_id":"call-2","error_code":"node_not_found","message":"No node found for id: x"}`,
    ]);
  });
});

describe("incoming frames", () => {
  it("reach the handler named after their type with the other values by position", async () => {
    const { connection, handlers } = setup();
    connection.initWebSocket();
    socket().open();
    socket().receive(`{"type":"task","status":"running","run_id":"r1","x":1}`);
    socket().receive({ type: "tool_started", s: "wf", id: "c1", name: "token", args: null });
    socket().receive({ type: "toolStarted", s: "wf", id: "c2", name: "token" });
    socket().receive({ type: "working", a: 1, b: 2, text: "想" });
    expect(handlers.task.mock.calls).toEqual([["running", "r1", 1]]);
    expect(handlers.toolStarted.mock.calls).toEqual([
      ["wf", "c1", "token", null],
      ["wf", "c2", "token"],
    ]);
    expect(handlers.working.mock.calls).toEqual([[1, 2, "想"]]);
  });

  it("are dropped when malformed, unknown or when their handler throws, and the connection stays", async () => {
    const { connection, handlers } = setup();
    connection.initWebSocket();
    socket().open();
    handlers.assistant.mockImplementation(() => {
      throw new Error("bad message");
    });
    for (const frame of ["not json", "[1,2]", "null", `{"type":3}`, `{"type":"session_ended"}`, `{"type":"assistant","m":{}}`]) {
      socket().receive(frame);
    }
    // Beyond the bounds: longer than 8 MiB, or nested deeper than 64 levels.
    const long = JSON.stringify({ type: "tool", s: "wf", id: "c1", name: "token", args: { text: "x".repeat(FRAME_BOUNDS.maxChars) } });
    const deep = `{"type":"tool","s":"wf","id":"c2","name":"token","args":${"[".repeat(FRAME_BOUNDS.maxDepth)}${"]".repeat(FRAME_BOUNDS.maxDepth)}}`;
    for (const frame of [long, deep]) socket().receive(frame);
    socket().receive({ type: "tool", s: "wf", id: "c3", name: "token", args: {} });
    expect(handlers.tool).toHaveBeenCalledTimes(1);
    expect(handlers.assistant).toHaveBeenCalledTimes(1);
    expect(connection.state.getState()).toBe("open");
  });

  it("take a tool call carrying a text at the editing limit written as escapes, and tell of a longer one", () => {
    const { connection, handlers, tooLong } = setup();
    connection.initWebSocket();
    socket().open();
    // Every unit of a control character is written as six characters in a frame.
    const atLimit = JSON.stringify({ type: "tool_started", s: "wf", id: "c1", name: "create_canvas_node", args: { content: "\u0001".repeat(2_000_000) } });
    socket().receive(atLimit);
    expect(handlers.toolStarted).toHaveBeenCalledTimes(1);
    expect(tooLong).not.toHaveBeenCalled();
    socket().receive(JSON.stringify({ type: "tool_started", s: "wf", id: "c2", name: "create_canvas_node", args: { content: "x".repeat(FRAME_BOUNDS.maxChars) } }));
    expect(handlers.toolStarted).toHaveBeenCalledTimes(1);
    expect(tooLong).toHaveBeenCalledTimes(1);
  });
});
