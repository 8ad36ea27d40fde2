// @vitest-environment happy-dom
import { FakeStoreBus } from "../../test/fakeStoreBus";
import { loadStoresPage } from "../../test/loadPage";

const WF = "wf-1700000000000";
const OTHER = "wf-1600000000000";
const INDEX = "parvel2-workflows.json";
const FILE = `canvases/${WF}/canvas.json`;
const entry = (id: string, extra: object = {}) => ({ id, name: id, createdAt: 1, updatedAt: 1, ...extra });
const stats = { nodes: 1, edges: 0, images: 0, videos: 0, audios: 0, preview: [], cv: 1 };
const cover = { path: "/p/a.png", md5: "a", ext: "png", name: "a.png", kind: "image" as const };
const doc = { nodes: [{ id: "n", type: "text", position: { x: 0, y: 0 } }], edges: [] };

let bus: FakeStoreBus;

async function openPage() {
  const stores = await loadStoresPage(bus.connect());
  await stores.initStores();
  await stores.loadCanvasFile(WF);
  const index = await import("./workflowIndex");
  return { stores, index };
}

const storedIndex = () => bus.savedValue(INDEX, "index") as { id: string }[];

beforeEach(() => {
  bus = new FakeStoreBus();
  bus.seedFile(INDEX, { index: [entry(OTHER), entry(WF, { cover })] });
  vi.useFakeTimers({ now: 5000 });
});

afterEach(() => vi.useRealTimers());

describe("workflow index entries of canvas saves", () => {
  it("moves the saved workflow's update time and stamps its statistics with it", async () => {
    const { stores, index } = await openPage();
    index.saveWorkflow(WF, doc);
    index.setWorkflowStats(WF, stats, undefined);
    await stores.flushStores();
    expect(bus.savedValue(FILE, "data")).toEqual(doc);
    expect(storedIndex()).toEqual([entry(OTHER), entry(WF, { updatedAt: 5000, stats: { ...stats, at: 5000 } })]);
  });

  it("replaces the cover when the save found one", async () => {
    const { stores, index } = await openPage();
    const next = { ...cover, md5: "b", kind: "video" as const };
    index.setWorkflowStats(WF, stats, next);
    await stores.flushStores();
    expect(storedIndex()[1]).toMatchObject({ cover: next, stats: { at: 1 } });
  });

  it("writes nothing for a workflow that is not in the index", async () => {
    const { stores, index } = await openPage();
    await stores.loadCanvasFile("wf-9");
    index.saveWorkflow("wf-9", doc);
    await index.saveWorkflowAsync("wf-9", doc);
    index.setWorkflowStats("wf-9", stats, cover);
    await stores.flushStores();
    expect(index.hasWorkflow("wf-9")).toBe(false);
    expect(bus.savedFile("canvases/wf-9/canvas.json")).toBeUndefined();
    expect(stores.getCachedCanvasData("wf-9")).toBeUndefined();
    expect(storedIndex()).toEqual([entry(OTHER), entry(WF, { cover })]);
  });

  it("lets the awaited save report a canvas file that cannot be saved", async () => {
    const { index } = await openPage();
    await expect(index.saveWorkflowAsync(WF, doc)).resolves.toBeUndefined();
    bus.setFailing(FILE, "save");
    await expect(index.saveWorkflowAsync(WF, doc)).rejects.toContain("save");
  });
});

describe("a creation the project list could not take", () => {
  it("is told as failed and taken back, entry and folder, so that no retry of the list lands it later", async () => {
    const bridge = bus.connect();
    bridge.answer("remove_workflow", null);
    const stores = await loadStoresPage(bridge);
    await stores.initStores();
    const index = await import("./workflowIndex");
    bus.setFailing(INDEX, "save");

    await expect(index.createWorkflow("新建项目1")).rejects.toMatch(/^项目列表无法保存，项目没有建成：/);
    const [created] = bridge.callsOf("remove_workflow");
    expect(created?.workflowId).toMatch(/^wf-/);
    expect(index.listWorkflows().map((e) => e.name)).toEqual([OTHER, WF]);

    bus.setFailing(INDEX, "save", false);
    await vi.advanceTimersByTimeAsync(5000);
    await stores.flushStores();
    expect(storedIndex().map((e) => e.id)).toEqual([OTHER, WF]);
    expect(stores.isSaveFailing()).toBe(false);
  });
});
