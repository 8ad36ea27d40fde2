// @vitest-environment happy-dom
import { FakeStoreBus } from "../test/fakeStoreBus";
import { loadStoresPage } from "../test/loadPage";
import { watchToasts } from "../test/toasts";
import { AUTOMATION_GLOBAL } from "./automation";

const WF = "wf-1700000000000";
const OTHER = "wf-1600000000000";
const APP = "parvel2-store.json";
const INDEX = "parvel2-workflows.json";
const FILE = `canvases/${WF}/canvas.json`;
const entry = (id: string, name: string, updatedAt = 1) => ({ id, name, createdAt: 1, updatedAt });

let bus: FakeStoreBus;

/** Starts one window's page the way main.tsx does, in its own module set, with stand-in page code. */
async function startPage(label: string, search = "", existing: string[] = [WF, OTHER]) {
  const bridge = bus.connect(label);
  bridge.handle("workflow_exists", (args) => existing.includes(String(args.workflowId)));
  bridge.answer("plugin:window|set_title", null).answer("plugin:window|set_focus", null);
  const stores = await loadStoresPage(bridge);
  const { bootstrapPage } = await import("./bootstrap");
  const drawn: string[] = [];
  const code = (kind: string) => async () => () => void drawn.push(kind);
  const root = document.createElement("div");
  const started = bootstrapPage({ label, search }, { application: code("app"), login: code("login"), player: code("player") }, root);
  await started;
  const loaded = bridge.callsOf("plugin:store|load").map((args) => args.path);
  return { bridge, stores, drawn, loaded, started };
}

beforeEach(() => {
  bus = new FakeStoreBus();
  bus.seedFile(INDEX, { index: [entry(WF, "工作流 1", 2), entry(OTHER, "旧项目", 1)] });
  vi.useFakeTimers({ now: 1_800_000_000_000 });
});

afterEach(() => {
  vi.useRealTimers();
  // Pages started under happy-dom count as automated and leave the global behind.
  delete (window as unknown as Record<string, unknown>)[AUTOMATION_GLOBAL];
  delete window.__INITIAL_WORKFLOW_ID__;
  delete window.__INITIAL_VIEW__;
});

describe("page start-up", () => {
  it.each([
    ["main", "", "app"],
    ["wf-" + WF, `?wf=${WF}`, "app"],
    ["login-window", "", "login"],
    ["fullscreen-window", "", "player"],
  ])("window %s with address %j draws the %s page once", async (label, search, kind) => {
    const { drawn, loaded } = await startPage(label, search);
    expect(drawn).toEqual([kind]);
    expect(loaded.slice(0, 2)).toEqual(kind === "player" ? [] : [APP, INDEX]);
  });

  it.each([
    ["main, last view home", "main", "", "home", WF],
    ["main, no last view", "main", "", undefined, WF],
    ["a workflow window", "wf-" + OTHER, `?wf=${OTHER}`, "home", OTHER],
    ["a workflow window without an id", "wf-x", "?wf=", "home", WF],
  ])("%s opens the right workflow and view", async (_what, label, search, lastView, workflow) => {
    if (lastView) bus.seedFile(APP, { "last-view": lastView });
    await startPage(label, search);
    expect(window.__INITIAL_WORKFLOW_ID__).toBe(workflow);
    expect(window.__INITIAL_VIEW__).toBe(label === "main" ? (lastView ?? "canvas") : "canvas");
  });

  it.each([
    ["main", "app", true],
    ["wf-" + WF, "app", true],
    // The shell throws on any listener of the login window; the page must not try.
    ["login-window", "login", false],
  ])("window %s draws the %s page and takes in automatic save outcomes: %s", async (label, kind, watches) => {
    const search = label.startsWith("wf-") ? `?wf=${WF}` : "";
    const { bridge, stores, drawn } = await startPage(label, search);
    expect(drawn).toEqual([kind]);
    expect(bridge.listenerCount("store://save-status")).toBe(watches ? 1 : 0);
    bridge.emit("store://save-status", { path: APP, ok: false, error: "磁盘已满" });
    expect(stores.isSaveFailing()).toBe(watches);
  });

  it("names a workflow window after its workflow, and a missing one opens the last workflow", async () => {
    const { bridge } = await startPage("wf-" + OTHER, `?wf=${OTHER}`);
    expect(bridge.callsOf("plugin:window|set_title")).toEqual([{ value: "旧项目 · Parvel 2" }]);
    await vi.advanceTimersByTimeAsync(600);
    expect(bus.savedValue(APP, "last-workflow")).toBe(OTHER);

    const toasts = watchToasts();
    const missing = await startPage("wf-wf-9", "?wf=wf-9");
    expect(toasts()).toMatchObject([{ type: "error", title: "工作流不存在: wf-9" }]);
    expect(window.__INITIAL_WORKFLOW_ID__).toBe(OTHER);
    expect(missing.bridge.callsOf("plugin:window|set_title")).toEqual([{ value: "旧项目 · Parvel 2" }]);
  });

  it("creates and saves 工作流 1 on a first start, before the root is drawn", async () => {
    bus.seedFile(INDEX, {});
    const { drawn } = await startPage("main");
    const [created] = bus.savedValue(INDEX, "index") as { id: string; name: string }[];
    expect(created).toMatchObject({ id: "wf-1800000000000", name: "工作流 1" });
    expect(bus.savedValue(`canvases/${created!.id}/canvas.json`, "data")).toEqual({ nodes: [], edges: [] });
    expect(window.__INITIAL_WORKFLOW_ID__).toBe(created!.id);
    expect(drawn).toEqual(["app"]);
  });

  it("reads the chosen workflow's canvas file and manifests before drawing", async () => {
    bus.seedFile(FILE, { data: { nodes: [], edges: [] }, "image-manifest": [] });
    const { bridge } = await startPage("main");
    const reads = bridge.callsOf("plugin:store|get").map((args) => args.key);
    expect(reads).toEqual(expect.arrayContaining(["data", "image-manifest", "video-manifest", "audio-manifest", "script-manifest"]));
  });

  it("calls the page's services in order, the guest session in the main window only", async () => {
    const order: string[] = [];
    const record = (name: string) => () => {
      order.push(name);
      return Promise.resolve();
    };
    const provide = async () => {
      const { provideApplicationServices } = await import("./services");
      provideApplicationServices({
        watchTokens: record("tokens"),
        startModelNameCache: () => void order.push("names"),
        startPushSocket: () => void order.push("socket"),
        fetchModelCatalogue: () => void order.push("catalogue"),
        startGuestSession: record("guest"),
        initGenerationTasks: record("tasks"),
        updateAgentGate: record("agent"),
      });
    };
    for (const [label, search] of [["main", ""], ["wf-" + WF, `?wf=${WF}`]] as const) {
      order.length = 0;
      const bridge = bus.connect(label);
      bridge.handle("workflow_exists", () => true).answer("plugin:window|set_title", null);
      await loadStoresPage(bridge);
      await provide();
      const { bootstrapPage } = await import("./bootstrap");
      await bootstrapPage({ label, search }, { application: async () => () => void order.push("draw"), login: vi.fn(), player: vi.fn() }, document.createElement("div"));
      const expected = ["tokens", "names", "socket", "catalogue", "guest", "tasks", "agent", "draw"];
      expect(order).toEqual(label === "main" ? expected : expected.filter((step) => step !== "guest"));
    }
  });

  it("dismisses the splash at once and draws nothing when a step fails", async () => {
    document.body.innerHTML = '<style id="splash-style"></style><div id="splash"></div>';
    const bridge = bus.connect("wf-" + WF);
    bridge.fail("workflow_exists", "连接断开");
    await loadStoresPage(bridge);
    const { bootstrapPage } = await import("./bootstrap");
    const draw = vi.fn();
    const started = bootstrapPage({ label: "wf-" + WF, search: `?wf=${WF}` }, { application: async () => draw, login: vi.fn(), player: vi.fn() });
    await expect(started).rejects.toBe("连接断开");
    await vi.advanceTimersByTimeAsync(600);
    expect(document.getElementById("splash")).toBeNull();
    expect(draw).not.toHaveBeenCalled();
  });

  it("follows settings that another window saves", async () => {
    const second = await startPage("wf-" + WF, `?wf=${WF}`);
    const main = await startPage("main");
    const settings = main.stores.getSettings();
    main.stores.saveSettings({ ...settings, canvas: { ...settings.canvas, showMinimap: true } });
    expect(second.stores.getSettings().canvas.showMinimap).toBe(false);
    await vi.advanceTimersByTimeAsync(600);
    expect(second.stores.getSettings().canvas.showMinimap).toBe(true);
  });
});

describe("the automation global", () => {
  const automationGlobal = () => (window as unknown as Record<string, unknown>)[AUTOMATION_GLOBAL];

  afterEach(() => {
    delete (navigator as unknown as Record<string, unknown>).webdriver;
  });

  it.each([
    [true, true],
    [false, false],
  ])("with navigator.webdriver %s exists: %s", async (automated, exposed) => {
    Object.defineProperty(navigator, "webdriver", { value: automated, configurable: true });
    await startPage("wf-" + WF, `?wf=${WF}`);
    const { canvasStore } = await import("@/canvas");
    expect(automationGlobal() !== undefined).toBe(exposed);
    if (exposed) expect(automationGlobal()).toMatchObject({ canvasStore });
  });
});
