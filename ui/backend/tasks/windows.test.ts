// @vitest-environment happy-dom
import { backendTestBed, TEST_START_TIME } from "../../test/fakeBackend";
import { canvasFile, mediaNode, md5Of, openTaskWindow, startTask, TASK_WF, type TaskWindowOptions } from "../../test/taskWindow";

const bed = backendTestBed();
const APP = "parvel2-store.json";
const STATUS = "/api/media/status";
const T0 = TEST_START_TIME;

let nextTaskId: number;
let openWindows: () => string[];

beforeEach(() => {
  nextTaskId = 42;
  openWindows = () => ["main", "wf-win"];
  bed.bus.seedFile(canvasFile(), { data: { nodes: [mediaNode("n1", "image"), mediaNode("n2", "image")], edges: [] } });
  bed.bus.seedFile(APP, { "auth-token": "u-1" });
  bed.backend.on("POST", "/api/media/img-1/generate", () => ({ body: { taskId: String(nextTaskId++) } }));
  bed.backend.on("GET", STATUS, (request) => ({ body: { id: request.path.split("=")[1], status: "RUNNING" } }));
});

const open = (label: string, options: TaskWindowOptions = {}) =>
  openTaskWindow(bed.bus, bed.backend, { label, windows: () => openWindows(), ...options });
const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);
const storedIds = () => ((bed.bus.savedValue(APP, "generation-tasks") ?? []) as { clientTaskId: string }[]).map((task) => task.clientTaskId).sort();
const polledIds = () => bed.backend.requestsTo(STATUS).map((request) => request.path.split("=")[1]);

describe("two windows writing the shared records", () => {
  it("merges another window's write while its own write is pending, so that write carries both", async () => {
    const main = await open("main");
    const other = await open("wf-win", { attach: false });
    const b = startTask(other, { nodeId: "n2" });
    await advance(0);
    other.api.startPushSocket();
    // The socket's opening reschedules b: a write that waits for the store's delay.
    bed.backend.lastSocket()!.open();

    const a = startTask(main);
    await advance(0);
    expect(other.task(a.id)).toBeDefined();
    await advance(600);
    expect(storedIds()).toEqual([a.id, b.id].sort());
    expect(main.api.listGenerationTasks().map((task) => task.clientTaskId).sort()).toEqual([a.id, b.id].sort());
  });

  it("writes again when another window's write lost a record of this page", async () => {
    const main = await open("main");
    let a!: ReturnType<typeof startTask>;
    // Written while the other window starts, before it follows the records: it never hears of a.
    const other = await open("wf-win", {
      attach: false,
      before: async () => {
        a = startTask(main);
        await advance(0);
      },
    });
    expect(other.task(a.id)).toBeUndefined();
    const b = startTask(other, { nodeId: "n2" });
    await advance(0);
    expect(storedIds()).toEqual([b.id]);
    await advance(600);
    expect(storedIds()).toEqual([a.id, b.id].sort());
    expect(other.task(a.id)).toBeDefined();
  });

  it("shows the owner's changes in the other window, whose canvas marks the node", async () => {
    const main = await open("main");
    const other = await open("wf-win", { attach: false });
    const b = startTask(other, { nodeId: "n2" });
    await advance(10_600);
    expect(other.task(b.id)?.phase).toBe("running");
    expect(main.task(b.id)).toEqual(other.task(b.id));
    expect(main.node("n2")?.data.generating).toBe(true);
  });
});

describe("main working on the records of closed windows", () => {
  const running = (clientTaskId: string, ownerWindow: string, serverTaskId: string) => ({
    clientTaskId,
    workflowId: TASK_WF,
    nodeId: "n1",
    kind: "image",
    phase: "running",
    serverTaskId,
    ownerWindow,
    createdAt: T0 - 5_000,
    updatedAt: T0 - 5_000,
  });

  it.each([
    ["adopts the record of a closed window", () => ["main", "wf-open"], ["42"]],
    ["adopts nothing while the shell cannot list its windows", () => {
      throw "窗口列表不可用";
    }, []],
  ])("%s", async (_case, windows, polled) => {
    openWindows = windows;
    bed.bus.seedFile(APP, { "auth-token": "u-1", "generation-tasks": [running("gone", "wf-gone", "42"), running("alive", "wf-open", "43")] });
    await open("main", { attach: false });
    await advance(10_000);
    expect(polledIds()).toEqual(polled);
  });

  it("finishes a closed window's task and writes its result into the node", async () => {
    openWindows = () => ["main"];
    bed.backend.on("GET", STATUS, { body: { id: "42", status: "SUCCESS", resultUrls: ["https://r/cat.png"] } });
    bed.bus.seedFile(APP, { "auth-token": "u-1", "generation-tasks": [running("gone", "wf-gone", "42")] });
    const main = await open("main");
    await advance(500);
    expect(main.task("gone")).toMatchObject({ phase: "done", applied: true, ownerWindow: "wf-gone" });
    expect(main.node("n1")?.data.image).toEqual({ md5: md5Of("https://r/cat.png"), ext: "png" });
  });

  it("takes over the task of a window closed meanwhile at its next window list, 30 s on", async () => {
    openWindows = () => (Date.now() - T0 < 30_000 ? ["main", "wf-win"] : ["main"]);
    bed.bus.seedFile(APP, { "auth-token": "u-1", "generation-tasks": [running("late", "wf-win", "42")] });
    await open("main", { attach: false });
    await advance(30_000);
    expect(polledIds()).toEqual([]);
    // The answer arrives after the tick that asked; the next tick polls.
    await advance(500);
    expect(polledIds()).toEqual(["42"]);
  });

  it("adopts no record created after it asked for its window list", async () => {
    openWindows = () => ["main"];
    await open("main");
    await advance(1_000);
    // A window opened after main's list: main does not know it, yet it is not gone.
    openWindows = () => ["main", "wf-new"];
    const other = await open("wf-new", { attach: false });
    startTask(other);
    await advance(0);
    await advance(10_000);
    expect(polledIds()).toEqual(["42"]);
    // Main's next list names the new window; only its owner polls the record (at 26 s and 41 s).
    await advance(30_000);
    expect(polledIds()).toEqual(["42", "42", "42"]);
  });
});
