import { FakeStoreBus } from "../test/fakeStoreBus";
import { loadStoresPage } from "../test/loadPage";
import { AUTOMATION_GLOBAL } from "./automation";

const WF = "wf-1700000000000";
const APP = "parvel2-store.json";
const INDEX = "parvel2-workflows.json";
const FILE = `canvases/${WF}/canvas.json`;
const textNode = { id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "T", kind: "text", width: 437, height: 169 } };

let bus: FakeStoreBus;

/** Starts one window's page the way main.tsx does, in its own module set. */
async function startPage(label: string, search = "") {
  const bridge = bus.connect(label);
  const stores = await loadStoresPage(bridge);
  const { bootstrapPage } = await import("./bootstrap");
  const { canvasStore } = await import("@/canvas");
  const render = vi.fn();
  await bootstrapPage(render, { label, search });
  const loaded = bridge.callsOf("plugin:store|load").map((args) => args.path);
  return { stores, canvasStore, render, loaded };
}

beforeEach(() => {
  bus = new FakeStoreBus();
  bus.seedFile(INDEX, { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
  bus.seedFile(FILE, { data: { nodes: [textNode], edges: [] } });
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  // Pages started under happy-dom count as automated and leave the global behind.
  delete (window as unknown as Record<string, unknown>)[AUTOMATION_GLOBAL];
});

describe("page start-up", () => {
  it.each([
    ["main", "", [APP, INDEX]],
    ["main", "?wf=", [APP, INDEX]],
    [WF, `?wf=${WF}`, [APP, INDEX, FILE]],
    ["login-window", "", [APP, INDEX]],
    ["fullscreen-window", "", []],
  ])("window %s with address %j opens %j, then draws its root", async (label, search, files) => {
    const { loaded, render } = await startPage(label, search);
    expect(loaded).toEqual(files);
    expect(render).toHaveBeenCalledOnce();
  });

  it("shows a workflow window's stored document and writes its changes back to the canvas file", async () => {
    const { canvasStore } = await startPage(WF, `?wf=${WF}`);
    expect(canvasStore.getState()).toMatchObject({ workflowId: WF, nodes: [textNode] });
    canvasStore.getState().updateNodeData("t", { content: "新内容" });
    await vi.advanceTimersByTimeAsync(800);
    expect(bus.savedValue(FILE, "data")).toEqual({ nodes: [{ ...textNode, data: { ...textNode.data, content: "新内容" } }], edges: [] });
  });

  it("follows settings that another window saves", async () => {
    const second = await startPage(WF, `?wf=${WF}`);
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
    const { canvasStore } = await startPage(WF, `?wf=${WF}`);
    expect(automationGlobal() !== undefined).toBe(exposed);
    if (exposed) expect(automationGlobal()).toMatchObject({ canvasStore });
  });
});
