// @vitest-environment happy-dom
import { FakeAgentSocket } from "@/test/fakeAgentSocket";

let uninstall: () => void;

beforeEach(() => {
  vi.resetModules();
  uninstall = FakeAgentSocket.install();
  window.__INITIAL_WORKFLOW_ID__ = "wf-1000";
});

afterEach(() => uninstall());

describe("the page's agent connection", () => {
  it("runs the agent's tool calls on the page's canvas and hands run reports to their handlers", async () => {
    // The connection's own modules: the area's index also loads the panel, which takes long here.
    const agent = {
      ...(await import("./pageConnection")),
      ...(await import("./runReportHandlers")),
      ...(await import("../../tools/store/tokenTotals")),
    };
    const { canvasStore } = await import("@/canvas");
    const { publishCanvasView } = await import("@/canvas/view/viewApi");
    // The tools work on the canvas shown; the view offers them nothing else.
    canvasStore.getState().loadDocument({ nodes: [], edges: [] }, "wf-1000");
    publishCanvasView({ workflowId: "wf-1000" } as Parameters<typeof publishCanvasView>[0]);
    const task = vi.fn();
    agent.registerAgentMessageHandlers({ task });
    await expect(agent.updateAgentWsGate()).resolves.toBe(true);
    const socket = FakeAgentSocket.last()!;
    expect(socket.url).toBe("ws://127.0.0.1:8787/agent");
    socket.open();
    expect(agent.agentConnection.getState()).toBe("open");

    socket.receive({ type: "task", run_id: "r1", status: "running" });
    socket.receive({ type: "tool_started", s: "wf-1000", id: "c1", name: "create_canvas_node", args: { node_type: "text", content: "草稿" } });
    socket.receive({ type: "tool", s: "wf-1000", id: "c2", name: "token", args: { input_tokens: 5 } });
    socket.receive({ type: "tool_started", s: "wf-1000", id: "c3", name: "no_such_tool", args: {} });
    await vi.waitFor(() => expect(socket.sent).toHaveLength(2));

    const [node] = canvasStore.getState().nodes;
    expect(node?.data.content).toBe("草稿");
    expect(socket.messages()[1]).toEqual({ type: "tool_completed", session_id: "wf-1000", tool_call_id: "c1", result: { node_id: node!.id } });
    expect(task.mock.calls).toEqual([["r1", "running"]]);
    expect(agent.agentTokenTotals.getState()).toEqual({ input: 5, output: 0 });
  });

  it("echoes each tool call's id exactly as the agent wrote it", async () => {
    const agent = await import("./pageConnection");
    await agent.updateAgentWsGate();
    const socket = FakeAgentSocket.last()!;
    socket.open();
    const ids = [`7`, `"c1"`, `1.5`, `{"n":[1,"a"]}`, `["x"]`, `null`, `true`, `""`];
    for (const id of ids) {
      socket.receive(`{"type":"tool_started","s":"wf-1000","id":${id},"name":"update_canvas_node","args":{}}`);
    }
    await vi.waitFor(() => expect(socket.sent).toHaveLength(1 + ids.length));
    const echoed = socket.sent.slice(1).map((text) => text.match(/"tool_call_id":(.*),"error_code"/)?.[1]);
    expect(echoed).toEqual(ids);
  });
});
