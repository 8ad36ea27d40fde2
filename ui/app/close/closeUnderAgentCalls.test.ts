// @vitest-environment happy-dom
// Closing the window while the agent keeps creating nodes: every creation answered as done must be
// in the canvas file when the window goes.
import { FakeStoreBus } from "@/test/fakeStoreBus";
import { loadStoresPage } from "@/test/loadPage";

const WF = "wf-1700000000000";
const INDEX = "parvel2-workflows.json";
const FILE = `canvases/${WF}/canvas.json`;

interface Answer {
  id: unknown;
  completed?: { node_id: string };
  failed?: [string, string];
}

beforeEach(() => vi.useFakeTimers({ now: 10_000 }));
afterEach(() => vi.useRealTimers());

it("answers no creation as done that the window's last save does not hold", async () => {
  const bus = new FakeStoreBus();
  bus.seedFile(INDEX, { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
  bus.seedFile(FILE, { data: { nodes: [], edges: [] } });
  const bridge = bus.connect(`wf-${WF}`);
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  const canvas = await import("@/canvas");
  canvas.setWorkflowIndexSaves(await import("@/workflows"));
  const { publishCanvasView } = await import("@/canvas/view/viewApi");
  const { runPageTool } = await import("@/agent/tools/wiring/pageTools");
  const close = await import("./index");

  let fileWhenDestroyed: Record<string, unknown> | undefined;
  bridge.handle("plugin:window|destroy", () => {
    fileWhenDestroyed = bus.savedFile(FILE);
    return null;
  });
  bridge.answer("read_clipboard_payload", null);
  // The sweep takes its full 3 s: the agent's calls keep coming all the while.
  bridge.handle("sweep_workflow_aux", () => new Promise(() => {}));

  canvas.startPageAutosave();
  await canvas.openWorkflowInCanvas(WF);
  publishCanvasView({ workflowId: WF } as Parameters<typeof publishCanvasView>[0]);
  close.registerCanvasCloseGuard(canvas.startPageAutosave());

  const answers: Answer[] = [];
  const toolAnswers = {
    toolCompleted: (id: unknown, result: unknown) => answers.push({ id, completed: result as { node_id: string } }),
    toolFailed: (id: unknown, code: string, message: string) => answers.push({ id, failed: [code, message] }),
  };
  let calls = 0;
  const createNode = () => runPageTool("create_canvas_node", `call-${++calls}`, true, { node_type: "text" }, toolAnswers);

  createNode();
  await vi.advanceTimersByTimeAsync(100);
  const closing = close.requestWindowClose();
  await vi.advanceTimersByTimeAsync(0);
  createNode();
  await vi.advanceTimersByTimeAsync(100);
  close.answerCloseConfirmation(true);
  let closed = false;
  void closing.then(() => (closed = true));
  while (!closed) {
    createNode();
    await vi.advanceTimersByTimeAsync(100);
  }

  const done = answers.flatMap((answer) => (answer.completed ? [answer.completed.node_id] : []));
  const refused = answers.filter((answer) => answer.failed);
  const saved = ((fileWhenDestroyed?.data as { nodes: { id: string }[] }).nodes ?? []).map((node) => node.id);
  expect(done.length).toBeGreaterThanOrEqual(2);
  expect(saved).toEqual(done);
  expect(refused.length).toBeGreaterThan(0);
  expect(refused[0]!.failed![0]).toBe("write_failed");
});
