// @vitest-environment happy-dom
import { FakeStoreBus } from "../test/fakeStoreBus";
import { openStoresWindow } from "../test/loadPage";
import { DELETED_WORKFLOWS_LIMIT, deletedIds, withDeleted } from "./deletedWorkflows";
import { mergeWorkflowIndex } from "./workflowIndexMerge";
import type { WorkflowMeta } from "./workflowMeta";

const INDEX = "parvel2-workflows.json";
const entry = (id: string, name = id, updatedAt = 1): WorkflowMeta => ({ id, name, createdAt: 1, updatedAt });
const byId = (list: unknown) => [...(list as WorkflowMeta[])].sort((x, y) => x.id.localeCompare(y.id));

describe("mergeWorkflowIndex", () => {
  const a = entry("a");
  const b = entry("b");
  const c = entry("c");

  it.each([
    ["keeps an entry another window added", [a], [a, b], [a, c], ["a", "b", "c"]],
    ["drops an entry this window removed", [a, b], [a], [a, b], ["a"]],
    ["drops an entry another window removed", [a, b], [a, b], [a], ["a"]],
    ["keeps an entry removed elsewhere that this window changed", [a, b], [a, entry("b", "renamed")], [a], ["a", "b"]],
    ["keeps an entry removed here that another window changed", [a, b], [a], [a, entry("b", "renamed")], ["a", "b"]],
  ])("%s", (_name, base, local, stored, ids) => {
    expect(mergeWorkflowIndex(base, local, stored).map((e) => e.id)).toEqual(ids);
  });

  // A project whose folder is gone is recorded as deleted: no copy of its entry, older than the
  // deletion wherever it was changed, may bring it back.
  it.each([
    ["changed elsewhere after this window last read it", [a, b], [a], [a, entry("b", "renamed", 9)]],
    ["changed by this window, which read the index before", [a, b], [a, entry("b", "renamed")], [a]],
    ["changed on both sides", [a, b], [a, entry("b", "mine")], [a, entry("b", "theirs", 9)]],
    ["never seen here, still stored", [a], [a], [a, b]],
  ])("drops a deleted entry %s", (_name, base, local, stored) => {
    expect(mergeWorkflowIndex(base, local, stored, new Set(["b"])).map((e) => e.id)).toEqual(["a"]);
  });

  it("takes each side's own changes", () => {
    const merged = mergeWorkflowIndex([a, b], [entry("a", "mine"), b], [a, entry("b", "theirs", 9)]);
    expect(merged).toEqual([entry("a", "mine"), entry("b", "theirs", 9)]);
  });

  // The window showing a workflow moves its update time on every autosave; what the home view set
  // meanwhile must survive that write.
  it.each<[string, Partial<WorkflowMeta>]>([
    ["a rename", { name: "新名字" }],
    ["a pin", { pinned: true }],
    ["a description", { description: "说明" }],
    ["tags", { tags: ["短片", "草稿"] }],
  ])("keeps %s made elsewhere when this window changed other fields of the entry", (_name, theirs) => {
    const saved = { ...a, updatedAt: 50, stats: { nodes: 2, edges: 0, images: 0, videos: 0, audios: 0, preview: [], cv: 1, at: 50 } };
    expect(mergeWorkflowIndex([a], [saved], [{ ...a, ...theirs }])).toEqual([{ ...saved, ...theirs }]);
  });

  it("removes a field this window removed, and one another window removed that this window left alone", () => {
    const cover = { path: "/p/a.png", md5: "a", ext: "png", name: "a.png", kind: "image" as const };
    const base: WorkflowMeta = { ...a, cover, description: "旧说明" };
    const local: WorkflowMeta = { ...a, description: "旧说明", updatedAt: 7 };
    const stored: WorkflowMeta = { ...a, cover, name: "新名字" };
    expect(mergeWorkflowIndex([base], [local], [stored])).toEqual([{ ...a, name: "新名字", updatedAt: 7 }]);
  });
});

describe("the recorded deletions", () => {
  it("hold each id once, the latest ones up to the limit, and read anything but a list of texts as none", () => {
    expect(withDeleted(["a", "b"], ["b", "c", "c"])).toEqual(["a", "b", "c"]);
    const many = Array.from({ length: DELETED_WORKFLOWS_LIMIT }, (_, i) => `wf-${i}`);
    expect(withDeleted(many, ["wf-new"])).toEqual([...many.slice(1), "wf-new"]);
    expect(deletedIds({ 0: "a" })).toEqual([]);
    expect(deletedIds(["a", 7, null, "b"])).toEqual(["a", "b"]);
  });
});

describe("workflow index shared by windows", () => {
  let bus: FakeStoreBus;

  const openWindow = (label: string) => openStoresWindow(bus, label);

  beforeEach(() => {
    bus = new FakeStoreBus();
    bus.seedFile(INDEX, { index: [entry("wf-1")] });
  });

  it("loses no entry when two windows write their own copies", async () => {
    const main = await openWindow("main");
    const wf = await openWindow("wf-wf-1");

    wf.stores.setWorkflowIndex([entry("wf-1", "改名", 5)]);
    await wf.stores.flushStores();
    main.stores.setWorkflowIndex([...main.stores.getWorkflowIndex(), entry("wf-2")]);
    await main.stores.flushStores();

    expect(bus.savedValue(INDEX, "index")).toEqual([entry("wf-1", "改名", 5), entry("wf-2")]);
    expect(main.stores.getWorkflowIndex()).toEqual([entry("wf-1", "改名", 5), entry("wf-2")]);

    main.stores.setWorkflowIndex(main.stores.getWorkflowIndex().filter((e) => e.id !== "wf-1"));
    await main.stores.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual([entry("wf-2")]);
  });

  it("keeps a rename made in the home window when the window showing the workflow saves it", async () => {
    const main = await openWindow("main");
    const wf = await openWindow("wf-wf-1");
    main.stores.setWorkflowIndex([entry("wf-1", "新名字")]);
    await main.stores.flushStores();

    wf.stores.setWorkflowIndex(wf.stores.getWorkflowIndex().map((e) => ({ ...e, updatedAt: 9 })));
    await wf.stores.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual([entry("wf-1", "新名字", 9)]);
    expect(wf.stores.getWorkflowIndex()).toEqual([entry("wf-1", "新名字", 9)]);
  });

  it("writes again on top of a list another window stored between this window's read and write", async () => {
    const main = await openWindow("main");
    const wf = await openWindow("wf-wf-1");

    main.stores.setWorkflowIndex([...main.stores.getWorkflowIndex(), entry("wf-2")]);
    const hold = bus.holdWrites(main.bridge, INDEX);
    const mainWrite = main.stores.flushStores();
    await hold.reached;

    wf.stores.setWorkflowIndex([...wf.stores.getWorkflowIndex(), entry("wf-3")]);
    await wf.stores.flushStores();
    hold.release();
    await mainWrite;
    expect(bus.savedValue(INDEX, "index")).toEqual([entry("wf-1"), entry("wf-2"), entry("wf-3")]);

    // Neither window takes the other's entry for one removed elsewhere on its next write.
    for (const window of [main, wf]) {
      window.stores.setWorkflowIndex(window.stores.getWorkflowIndex().map((e) => (e.id === "wf-1" ? { ...e, updatedAt: 3 } : e)));
      await window.stores.flushStores();
    }
    expect(byId(bus.savedValue(INDEX, "index"))).toEqual([entry("wf-1", "wf-1", 3), entry("wf-2"), entry("wf-3")]);

    // A removal is the one way out.
    const home = await openWindow("main-2");
    home.stores.setWorkflowIndex(home.stores.getWorkflowIndex().filter((e) => e.id !== "wf-2"));
    await home.stores.flushStores();
    expect(byId(bus.savedValue(INDEX, "index"))).toEqual([entry("wf-1", "wf-1", 3), entry("wf-3")]);
  });

  it("loses no entry when three windows add one at the same moment", async () => {
    const windows = [await openWindow("main"), await openWindow("wf-wf-1"), await openWindow("wf-wf-9")];
    windows.forEach(({ stores }, i) => stores.setWorkflowIndex([...stores.getWorkflowIndex(), entry(`new-${i}`)]));
    await Promise.all(windows.map(({ stores }) => stores.flushStores()));
    expect(byId(bus.savedValue(INDEX, "index"))).toEqual(["new-0", "new-1", "new-2", "wf-1"].map((id) => entry(id)));
  });

  it("reads fields of another type as absent, and writes back what it did not change as it was stored", async () => {
    // A time past what a date can hold, or before 1970 (hand-edited), has no date to show or count by.
    const odd = { id: "wf-1", name: 5, createdAt: "昨天", updatedAt: 1e20, tags: "镜头", pinned: "yes", extra: { kept: true } };
    const doubled = { ...entry("wf-3"), createdAt: -86_400_000, tags: ["镜头", "夜景", "镜头"] };
    const aside = [null, { name: "没有 id" }, "wf-9"];
    bus.seedFile(INDEX, { index: [aside[0], odd, aside[1], entry("wf-2"), doubled, aside[2]] });
    const main = await openWindow("main");
    const readOdd = { id: "wf-1", name: "wf-1", createdAt: 0, updatedAt: 0, extra: { kept: true } };
    const readDoubled = { ...doubled, createdAt: 0, tags: ["镜头", "夜景"] };
    expect(main.stores.getWorkflowIndex()).toEqual([readOdd, entry("wf-2"), readDoubled]);

    main.stores.setWorkflowIndex(main.stores.getWorkflowIndex().map((e) => (e.id === "wf-2" ? { ...e, updatedAt: 7 } : e)));
    await main.stores.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual([odd, entry("wf-2", "wf-2", 7), doubled, ...aside]);
    expect(main.stores.getWorkflowIndex()).toEqual([readOdd, entry("wf-2", "wf-2", 7), readDoubled]);
  });

  it.each([
    ["a file that cannot be read", () => bus.setFailing(INDEX, "load")],
    ["a list that is no list", () => bus.seedFile(INDEX, { index: { "wf-1": entry("wf-1") } })],
  ])("never writes over %s, and says it could not read it rather than save it", async (_case, breakIt) => {
    breakIt();
    const before = bus.savedValue(INDEX, "index");
    const main = await openWindow("main");
    expect(main.stores.workflowIndexReadFailure()).toBeTruthy();
    expect(main.stores.getWorkflowIndex()).toEqual([]);
    main.stores.setWorkflowIndex([entry("wf-5")]);
    await main.stores.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual(before);
    expect(main.stores.isSaveFailing()).toBe(false);
  });

  it("writes a list holding half an emoji with U+FFFD in its place, and the rename and new entry after it, across a restart", async () => {
    const main = await openWindow("main");
    const halfEmoji = "周末拍摄计划第三场夜景\uD83C";
    main.stores.setWorkflowIndex([{ ...entry("wf-1"), tags: [halfEmoji], description: "夜景" }]);
    await main.stores.flushStores();
    main.stores.setWorkflowIndex([...main.stores.getWorkflowIndex().map((e) => ({ ...e, name: "改名" })), entry("wf-2")]);
    await main.stores.flushStores();
    expect(main.stores.isSaveFailing()).toBe(false);

    bus.restartProcess();
    const again = await openWindow("main");
    expect(again.stores.getWorkflowIndex()).toEqual([
      { ...entry("wf-1", "改名"), tags: ["周末拍摄计划第三场夜景\uFFFD"], description: "夜景" },
      entry("wf-2"),
    ]);
  });

  it("hands out entries that cannot be edited in place, and keeps its own copy of a list it is given", async () => {
    const main = await openWindow("main");
    const [held] = main.stores.getWorkflowIndex();
    expect(() => {
      (held as WorkflowMeta).name = "改在原处";
    }).toThrow(TypeError);

    const given = entry("wf-1", "给出的", 2);
    main.stores.setWorkflowIndex([given]);
    given.name = "之后又改";
    await main.stores.flushStores();
    expect(main.stores.getWorkflowIndex()).toEqual([entry("wf-1", "给出的", 2)]);
    expect(bus.savedValue(INDEX, "index")).toEqual([entry("wf-1", "给出的", 2)]);
  });
});
