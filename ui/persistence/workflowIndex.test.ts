import { FakeStoreBus } from "../test/fakeStoreBus";
import { loadStoresPage } from "../test/loadPage";
import { mergeWorkflowIndex } from "./workflowIndexMerge";

const INDEX = "parvel2-workflows.json";
const entry = (id: string, name = id, updatedAt = 1) => ({ id, name, createdAt: 1, updatedAt });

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

  it("takes each side's own changes", () => {
    const merged = mergeWorkflowIndex([a, b], [entry("a", "mine"), b], [a, entry("b", "theirs", 9)]);
    expect(merged).toEqual([entry("a", "mine"), entry("b", "theirs", 9)]);
  });
});

describe("workflow index shared by windows", () => {
  it("loses no entry when two windows write their own copies", async () => {
    const bus = new FakeStoreBus();
    bus.seedFile(INDEX, { index: [entry("wf-1")] });
    const main = await loadStoresPage(bus.connect("main"));
    await main.initStores();
    const wf = await loadStoresPage(bus.connect("wf-wf-1"));
    await wf.initStores();

    wf.setWorkflowIndex([entry("wf-1", "改名", 5)]);
    await wf.flushStores();
    main.setWorkflowIndex([...main.getWorkflowIndex(), entry("wf-2")]);
    await main.flushStores();

    expect(bus.savedValue(INDEX, "index")).toEqual([entry("wf-1", "改名", 5), entry("wf-2")]);
    expect(main.getWorkflowIndex()).toEqual([entry("wf-1", "改名", 5), entry("wf-2")]);

    main.setWorkflowIndex(main.getWorkflowIndex().filter((e) => e.id !== "wf-1"));
    await main.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual([entry("wf-2")]);
  });
});
