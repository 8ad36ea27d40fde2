import { FakeStoreBus } from "../test/fakeStoreBus";
import { loadStoresPage } from "../test/loadPage";

const WF = "wf-1700000000000";
const FILE = `canvases/${WF}/canvas.json`;
const doc = (n: number) => ({ nodes: [{ id: `n${n}` }], edges: [] });

let bus: FakeStoreBus;

async function openPage(label = "main") {
  const bridge = bus.connect(label);
  const stores = await loadStoresPage(bridge);
  return { bridge, stores };
}

beforeEach(() => {
  bus = new FakeStoreBus();
});

describe("canvas files", () => {
  it("opens a new canvas file empty and writes data through the kept handle", async () => {
    const { bridge, stores } = await openPage();
    await expect(stores.loadCanvasFile(WF)).resolves.toBeUndefined();
    expect(stores.getCanvasHandle(WF)).not.toBeNull();
    await stores.setCanvasData(WF, doc(1));
    await stores.setCanvasData(WF, doc(2), true);
    expect(bus.savedValue(FILE, "data")).toEqual(doc(2));
    expect(stores.getCachedCanvasData(WF)).toEqual(doc(2));
    expect(bridge.callsOf("plugin:store|load")).toEqual([{ path: FILE, autoSave: true }]);
  });

  it("reuses one handle for overlapping loads", async () => {
    bus.seedFile(FILE, { data: doc(1) });
    const { bridge, stores } = await openPage();
    const [a, b] = await Promise.all([stores.loadCanvasFile(WF), stores.loadCanvasFile(WF)]);
    expect([a, b]).toEqual([doc(1), doc(1)]);
    expect(bridge.callsOf("plugin:store|load")).toHaveLength(1);
  });

  it("answers the cached data and forgets the handle when the file cannot be read", async () => {
    bus.seedFile(FILE, { data: doc(1) });
    const { bridge, stores } = await openPage();
    await stores.loadCanvasFile(WF);
    bridge.fail("plugin:store|get", "读取失败");
    await expect(stores.loadCanvasFile(WF)).resolves.toEqual(doc(1));
    expect(stores.getCanvasHandle(WF)).toBeNull();
  });

  it("only caches data while no handle is kept", async () => {
    const { stores } = await openPage();
    await stores.setCanvasData(WF, doc(1), true);
    expect(stores.getCachedCanvasData(WF)).toEqual(doc(1));
    expect(bus.savedFile(FILE)).toBeUndefined();
  });

  it("sends a write of the data once the one before has answered, so that the file never ends with the older", async () => {
    const { bridge, stores } = await openPage();
    await stores.loadCanvasFile(WF);
    const hold = bus.holdWrites(bridge, FILE);
    void stores.setCanvasData(WF, doc(1));
    await hold.reached;
    hold.release();
    // Sent at once, this write would land before the held one goes on, and be overwritten by it.
    await stores.setCanvasData(WF, doc(2), true);
    expect(bus.savedValue(FILE, "data")).toEqual(doc(2));
  });

  it("lets an awaited save report its failure", async () => {
    const { stores } = await openPage();
    await stores.loadCanvasFile(WF);
    bus.setFailing(FILE, "save");
    await expect(stores.setCanvasData(WF, doc(1), true)).rejects.toContain("save");
    await expect(stores.setCanvasData(WF, doc(2))).resolves.toBeUndefined();
    expect(stores.isSaveFailing()).toBe(true);
  });

  it("reads keys through a separate handle that it closes, leaving the kept one usable", async () => {
    bus.seedFile(FILE, { data: doc(1), "image-manifest": [] });
    const { bridge, stores } = await openPage();
    await stores.loadCanvasFile(WF);
    await expect(stores.readCanvasKeys(WF, ["data", "image-manifest", "video-manifest"])).resolves.toEqual({
      data: doc(1),
      "image-manifest": [],
    });
    expect(bridge.callsOf("plugin:store|load")[1]).toEqual({ path: FILE, autoSave: false });
    expect(bridge.callsOf("plugin:store|close")).toHaveLength(1);
    await stores.setCanvasData(WF, doc(2), true);
    expect(bus.savedValue(FILE, "data")).toEqual(doc(2));
  });

  it("answers what it read before a failure", async () => {
    bus.seedFile(FILE, { data: doc(1) });
    const { bridge, stores } = await openPage();
    let reads = 0;
    bridge.handle("plugin:store|get", () => {
      if (++reads > 1) throw "读取失败";
      return [doc(1), true];
    });
    await expect(stores.readCanvasKeys(WF, ["data", "image-manifest"])).resolves.toEqual({ data: doc(1) });
  });

  it("closes the kept handle before removing the folder and passes a refusal on", async () => {
    const { bridge, stores } = await openPage();
    await stores.loadCanvasFile(WF);
    await stores.setCanvasData(WF, doc(1));
    const refusal = `工作流 ${WF} 正在其他窗口打开,请先关闭后再删除`;
    bridge.fail("remove_workflow", refusal);
    await expect(stores.removeWorkflowFiles(WF)).rejects.toBe(refusal);
    const order = bridge.calls.map((c) => c.command).filter((c) => c === "plugin:store|close" || c === "remove_workflow");
    expect(order).toEqual(["plugin:store|close", "remove_workflow"]);
    expect(stores.getCanvasHandle(WF)).toBeNull();
    expect(stores.getCachedCanvasData(WF)).toBeUndefined();
  });
});
