// @vitest-environment happy-dom
import { FakeStoreBus } from "../../../test/fakeStoreBus";
import { openStoresWindow } from "../../../test/loadPage";
import { countActiveTasks } from "../model/activeTasks";

const WF = "wf-1700000000000";
const task = (clientTaskId: string, workflowId: string, phase: string) => ({ clientTaskId, workflowId, nodeId: "n", kind: "image", phase });

describe("countActiveTasks", () => {
  it("counts the workflow's records in an active phase only", () => {
    const records = [
      ...["creating", "submitted", "running", "finalizing"].map((phase, at) => task(`a${at}`, WF, phase)),
      ...["done", "failed", "orphaned", "paused"].map((phase, at) => task(`f${at}`, WF, phase)),
      task("other", "wf-1800000000000", "running"),
      null,
      "running",
    ];
    expect(countActiveTasks(records, WF)).toBe(4);
  });

  it.each([[undefined], [{}], ["[]"]])("reads %o as no tasks", (records) => {
    expect(countActiveTasks(records, WF)).toBe(0);
  });
});

describe("the shared task records", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("reach this window from the window that works on them, and from this window's own writes", async () => {
    const bus = new FakeStoreBus();
    const canvasWindow = await openStoresWindow(bus, `wf-${WF}`);
    const tasks = await import("./generationTasks");
    const heard = vi.fn();
    const stop = tasks.subscribeGenerationTasks(heard);
    const otherWindow = await openStoresWindow(bus, "main");

    otherWindow.stores.setStoreValue("generation-tasks", [task("t1", WF, "running")]);
    await otherWindow.stores.flushStores();
    expect(heard).toHaveBeenCalledTimes(1);
    expect(countActiveTasks(tasks.readGenerationTasks(), WF)).toBe(1);

    canvasWindow.stores.setStoreValue("generation-tasks", [task("t1", WF, "running"), task("t2", WF, "creating")]);
    await vi.advanceTimersByTimeAsync(500);
    expect(heard).toHaveBeenCalledTimes(2);
    expect(countActiveTasks(tasks.readGenerationTasks(), WF)).toBe(2);

    stop();
    canvasWindow.stores.setStoreValue("generation-tasks", []);
    await vi.advanceTimersByTimeAsync(1000);
    expect(heard).toHaveBeenCalledTimes(2);
  });
});
