// @vitest-environment happy-dom
import { FakeStoreBus } from "../../test/fakeStoreBus";
import { loadStoresPage } from "../../test/loadPage";
import { watchToasts } from "../../test/toasts";
import type { FakeBridge } from "../../test/fakeBridge";

const A = "wf-1700000000000";
const B = "wf-1600000000000";
const APP = "parvel2-store.json";
const INDEX = "parvel2-workflows.json";
const entry = (id: string, name: string, updatedAt = 1) => ({ id, name, createdAt: 1, updatedAt });

let bus: FakeStoreBus;
let openLabels: string[];

/** One window's page with its stores open and the workflows area loaded into its module set. */
async function openWindow(label: string) {
  const bridge = bus.connect(label);
  openLabels.push(label);
  bridge.handle("plugin:window|get_all_windows", () => openLabels);
  bridge.answer("open_workflow_window", null);
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  const workflows = await import("../index");
  return { bridge, stores, workflows };
}

const closeWindow = (label: string) => (openLabels = openLabels.filter((l) => l !== label));

beforeEach(() => {
  bus = new FakeStoreBus();
  openLabels = [];
  bus.seedFile(INDEX, { index: [entry(A, "甲", 2), entry(B, "乙", 1)] });
  vi.useFakeTimers({ now: 1_800_000_000_000 });
});
afterEach(() => vi.useRealTimers());

describe("a workflow held by the window whose canvas shows it", () => {
  it("is seen by every window, and no longer once released or once its window is gone", async () => {
    const main = await openWindow("main");
    const other = await openWindow(`wf-${B}`);
    await other.workflows.claimWorkflow(A);
    expect(await main.workflows.holderElsewhere(A)).toBe(`wf-${B}`);
    expect(await other.workflows.holderElsewhere(A)).toBeNull();

    await other.workflows.releaseWorkflow(A);
    expect(await main.workflows.holderElsewhere(A)).toBeNull();

    await other.workflows.claimWorkflow(A);
    closeWindow(`wf-${B}`);
    expect(await main.workflows.holderElsewhere(A)).toBeNull();
  });

  it("stays with the window that took it over, and a new page of a window drops its old holds", async () => {
    const main = await openWindow("main");
    const other = await openWindow(`wf-${B}`);
    await main.workflows.claimWorkflow(A);
    await other.workflows.claimWorkflow(A);
    await main.workflows.releaseWorkflow(A);
    expect(await main.workflows.holderElsewhere(A)).toBe(`wf-${B}`);

    const reloaded = await openWindow(`wf-${B}`);
    await reloaded.workflows.dropOwnHolds();
    expect(await main.workflows.holderElsewhere(A)).toBeNull();
  });

  it("brings its own window forward, or tells that another window shows it, and leaves this one", async () => {
    const main = await openWindow("main");
    const own = await openWindow(`wf-${A}`);
    await own.workflows.claimWorkflow(A);
    expect(await main.workflows.deferToHolder(A)).toBe(true);
    await main.workflows.openWorkflowInNewWindow(A);
    expect(main.bridge.callsOf("open_workflow_window")).toEqual([{ workflowId: A }, { workflowId: A }]);

    // A workflow window showing another workflow: nothing opens, a toast says why.
    await own.workflows.claimWorkflow(B);
    const toasts = watchToasts();
    await main.workflows.openWorkflowInNewWindow(B);
    expect(main.bridge.callsOf("open_workflow_window")).toHaveLength(2);
    expect(toasts()).toMatchObject([{ type: "info", title: "该工作流已在其他窗口打开" }]);
  });

  it("cannot be deleted from another window", async () => {
    const main = await openWindow("main");
    const other = await openWindow(`wf-${B}`);
    main.bridge.answer("remove_workflow", null);
    await other.workflows.claimWorkflow(A);
    await expect(main.workflows.deleteProject(A)).rejects.toBe(`工作流 ${A} 正在其他窗口打开,请先关闭后再删除`);
    expect(main.bridge.callsOf("remove_workflow")).toEqual([]);
    expect(main.workflows.hasWorkflow(A)).toBe(true);
  });
});

describe("deleting a project", () => {
  it("keeps the entry and the last workflow when the core refuses to remove the folder", async () => {
    bus.seedFile(APP, { "last-workflow": A });
    const main = await openWindow("main");
    const refusal = `工作流 ${A} 正在其他窗口打开,请先关闭后再删除`;
    main.bridge.fail("remove_workflow", refusal);
    await expect(main.workflows.deleteProject(A)).rejects.toBe(refusal);
    expect(main.workflows.listWorkflows().map((e) => e.id)).toEqual([A, B]);
    expect(main.workflows.getLastWorkflowId()).toBe(A);
  });

  it("moves the last workflow to the most recently updated remaining project", async () => {
    bus.seedFile(INDEX, { index: [entry(A, "甲", 2), entry(B, "乙", 1), entry("wf-3", "丙", 3)] });
    bus.seedFile(APP, { "last-workflow": "wf-3" });
    const main = await openWindow("main");
    main.bridge.answer("remove_workflow", null);
    await main.workflows.deleteProject("wf-3");
    await main.stores.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual([entry(A, "甲", 2), entry(B, "乙", 1)]);
    expect(bus.savedValue(APP, "last-workflow")).toBe(A);
  });

  it("removes an entry whose id no folder can have (a hand-edited list) without asking the core", async () => {
    bus.seedFile(INDEX, { index: [entry(A, "甲", 2), entry("项目 1", "手改", 3), entry(B, "乙", 1)] });
    bus.seedFile(APP, { "last-workflow": "项目 1" });
    const main = await openWindow("main");
    main.bridge.fail("remove_workflow", "非法的 workflow_id");
    await main.workflows.deleteProject("项目 1");
    await main.stores.flushStores();
    expect(main.bridge.callsOf("remove_workflow")).toEqual([]);
    expect(bus.savedValue(INDEX, "index")).toEqual([entry(A, "甲", 2), entry(B, "乙", 1)]);
    expect(bus.savedValue(APP, "last-workflow")).toBe(A);
  });

  // The steps the refusal asks for: the project's own window edits it and closes, then the home
  // window deletes it. No window's older copy of the entry may bring it back, nor may a restart.
  it("stays deleted once its folder is gone, whatever older copies other windows write", async () => {
    const main = await openWindow("main");
    const stale = await openWindow(`wf-${B}`);
    const own = await openWindow(`wf-${A}`);
    await own.workflows.claimWorkflow(A);
    own.workflows.saveWorkflow(A, { nodes: [], edges: [] });
    await own.stores.flushStores();
    await own.workflows.releaseWorkflow(A);
    closeWindow(`wf-${A}`);

    main.bridge.answer("remove_workflow", null);
    await main.workflows.deleteProject(A);
    await main.stores.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual([entry(B, "乙", 1)]);
    expect(main.workflows.listWorkflows().map((e) => e.id)).toEqual([B]);

    // A window that read the index before the deletion changes the entry and writes its copy.
    stale.workflows.renameWorkflow(A, "旧窗口改名");
    stale.workflows.saveWorkflow(B, { nodes: [], edges: [] });
    await stale.stores.flushStores();
    expect((bus.savedValue(INDEX, "index") as { id: string }[]).map((e) => e.id)).toEqual([B]);
    expect(stale.workflows.hasWorkflow(A)).toBe(false);

    bus.restartProcess();
    openLabels = [];
    const again = await openWindow("main");
    expect(again.workflows.listWorkflows().map((e) => e.id)).toEqual([B]);
  });
});

describe("a new project", () => {
  it("is on disk when created, so a window started right after finds its folder and entry", async () => {
    const main = await openWindow("main");
    const created = await main.workflows.createWorkflow("新建项目1");
    expect(created).toEqual({ id: "wf-1800000000000", name: "新建项目1", createdAt: 1_800_000_000_000, updatedAt: 1_800_000_000_000 });
    expect(bus.savedValue(`canvases/${created.id}/canvas.json`, "data")).toEqual({ nodes: [], edges: [] });

    const next = await openWindow(`wf-${created.id}`);
    expect(next.workflows.findWorkflow(created.id)).toEqual(created);
    expect(await next.workflows.preloadWorkflow(created.id)).toEqual({ nodes: [], edges: [] });
  });

  it("that cannot be saved leaves nothing behind: no entry, no folder, nothing held to write later", async () => {
    const main = await openWindow("main");
    const file = "canvases/wf-1800000000000/canvas.json";
    bus.setFailing(file, "save");
    main.bridge.answer("remove_workflow", null);
    await expect(main.workflows.createWorkflow("新建项目1")).rejects.toContain("模拟的存储失败 (save)");
    await main.stores.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual([entry(A, "甲", 2), entry(B, "乙", 1)]);
    expect(main.bridge.callsOf("remove_workflow")).toEqual([{ workflowId: "wf-1800000000000" }]);
    expect(bus.keysInMemory(file)).toEqual([]);
    expect(main.bridge.callsOf("plugin:store|close")).toHaveLength(1);
  });

  it("gets a fresh id when two are created in one millisecond", async () => {
    const main = await openWindow("main");
    const [first, second] = await Promise.all([main.workflows.createWorkflow("一"), main.workflows.createWorkflow("二")]);
    expect(new Set([first.id, second.id]).size).toBe(2);
  });

  it("reaches the index before another window is opened for it", async () => {
    const main = await openWindow("main");
    main.workflows.renameWorkflow(B, "改名");
    let storedWhenOpened: unknown;
    (main.bridge as FakeBridge).handle("open_workflow_window", () => {
      storedWhenOpened = bus.savedValue(INDEX, "index");
      return null;
    });
    await main.workflows.openWorkflowInNewWindow(B);
    expect(storedWhenOpened).toContainEqual(entry(B, "改名", 1));
  });
});

describe("the workflow a page starts with", () => {
  it.each([
    ["the last workflow while it exists", B, B],
    ["else the most recently updated", "wf-9", A],
  ])("is %s", async (_what, last, initial) => {
    bus.seedFile(APP, { "last-workflow": last, "last-view": "sideways" });
    const main = await openWindow("main");
    expect(main.workflows.resolveInitialWorkflowId()).toBe(initial);
    expect((await main.workflows.ensureInitialWorkflow())?.id).toBe(initial);
    expect(main.workflows.getLastView()).toBe("canvas");
  });

  it("is none while the project list cannot be read, and no project can be made into it", async () => {
    bus.setFailing(INDEX, "load");
    const main = await openWindow("main");
    expect(await main.workflows.ensureInitialWorkflow()).toBeNull();
    await expect(main.workflows.createWorkflow("新")).rejects.toBe("项目列表无法读取，不能新建项目");
    expect(main.bridge.calls.filter((call) => String(call.args.path).startsWith("canvases/"))).toEqual([]);
    expect(bus.savedValue(INDEX, "index")).toEqual([entry(A, "甲", 2), entry(B, "乙", 1)]);
  });
});

describe("a workflow's summary", () => {
  const FILE = `canvases/${A}/canvas.json`;
  const image = { md5: "aa", ext: "png", path: "/d/aa.png", name: "aa.png", size: 1, refs: [], createdAt: 1 };

  it("counts nodes, edges and manifest entries and picks the cover", async () => {
    bus.seedFile(FILE, {
      data: {
        nodes: [
          { id: "t", type: "text", position: { x: 0, y: 0 } },
          { id: "i", type: "image", position: { x: 5, y: 5 }, data: { image: { md5: "aa", ext: "png" } } },
        ],
        edges: [{ id: "e", source: "t", target: "i" }],
      },
      "image-manifest": [image],
      "video-manifest": "not a list",
    });
    const main = await openWindow("main");
    const summary = await main.workflows.readWorkflowSummary(A);
    expect(summary?.stats).toMatchObject({ nodes: 2, edges: 1, images: 1, videos: 0, audios: 0, cv: 1 });
    expect(summary?.cover).toEqual({ path: "/d/aa.png", md5: "aa", ext: "png", name: "aa.png", kind: "image" });
  });

  it.each([
    ["no node list", { data: { edges: [] } }],
    ["no file", null],
  ])("is nothing with %s", async (_what, content) => {
    if (content) bus.seedFile(FILE, content);
    const main = await openWindow("main");
    expect(await main.workflows.readWorkflowSummary(A)).toBeNull();
  });
});
