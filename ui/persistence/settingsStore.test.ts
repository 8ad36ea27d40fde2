// @vitest-environment happy-dom
import { FakeStoreBus } from "../test/fakeStoreBus";
import { loadStoresPage } from "../test/loadPage";
import { normalizeCustomModels } from "./customModels";

const model = (id: string, fields: Record<string, unknown> = {}) => ({ id, name: id, ...fields });

let bus: FakeStoreBus;

async function openPage(label: string) {
  const stores = await loadStoresPage(bus.connect(label));
  await stores.initStores();
  return stores;
}

beforeEach(() => {
  bus = new FakeStoreBus();
});

describe("settings caches", () => {
  it("tells custom-model subscribers only about real changes", async () => {
    bus.seedFile("parvel2-store.json", { settings: { customModels: [model("m1", { vars: [{ key: "k", value: ["a"] }] })] } });
    const stores = await openPage("main");
    const heard = vi.fn();
    stores.subscribeCustomModels(heard);

    const settings = stores.getSettings();
    stores.saveSettings(settings);
    expect(heard).not.toHaveBeenCalled();

    settings.customModels = stores.normalizeCustomModels([model("m1", { vars: [{ key: "k", value: ["a", "b"] }] })]);
    stores.saveSettings(settings);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(stores.getCustomModels()[0]!.vars[0]!.value).toEqual(["a", "b"]);
  });

  it("follows settings saved in another window", async () => {
    const main = await openPage("main");
    const other = await openPage("wf-wf-1");
    await main.watchSettings();
    const models = vi.fn();
    const display = vi.fn();
    main.subscribeCustomModels(models);
    main.subscribeUpstreamDisplay(display);

    const changed = other.getSettings();
    changed.canvas.upstreamDisplay = "chip";
    changed.customModels = other.normalizeCustomModels([model("m1")]);
    await other.saveSettingsNow(changed);

    expect(main.getUpstreamDisplay()).toBe("chip");
    expect(main.getCustomModels().map((m) => m.id)).toEqual(["m1"]);
    expect(display).toHaveBeenCalledWith("chip");
    expect(models).toHaveBeenCalledTimes(1);
  });

  it("saves the upstream display only when it changes", async () => {
    const stores = await openPage("main");
    const display = vi.fn();
    stores.subscribeUpstreamDisplay(display);
    stores.setUpstreamDisplay("thumb");
    expect(stores.getStoreValue("settings")).toBeUndefined();
    stores.setUpstreamDisplay("chip");
    expect(stores.getSettings().canvas.upstreamDisplay).toBe("chip");
    expect(display).toHaveBeenCalledTimes(1);
  });
});

describe("settings changed in two windows within the write delay", () => {
  type Page = Awaited<ReturnType<typeof openPage>>;
  type Settings = ReturnType<Page["getSettings"]>;

  /** Opens two followed windows, as the bootstrap does, both before either changes anything. */
  async function openTwo() {
    const main = await openPage("main");
    const wf = await openPage("wf-wf-1");
    await main.watchSettings();
    await wf.watchSettings();
    return { main, wf };
  }

  const change = (page: Page, edit: (settings: Settings) => void) => {
    const settings = page.getSettings();
    edit(settings);
    page.saveSettings(settings);
  };

  const stored = () => bus.savedValue("parvel2-store.json", "settings") as Settings;

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    {
      name: "two canvas switches",
      mine: (s: Settings) => void (s.canvas.showMinimap = true),
      theirs: (s: Settings) => void (s.canvas.showAgentPanel = false),
      check: (s: Settings) => expect([s.canvas.showMinimap, s.canvas.showAgentPanel]).toEqual([true, false]),
    },
    {
      name: "entries of one per-workflow map",
      mine: (s: Settings) => void (s.canvas.mediaLibraryKindByWorkflow["wf-1"] = "video"),
      theirs: (s: Settings) => void (s.canvas.mediaLibraryKindByWorkflow["wf-2"] = "audio"),
      check: (s: Settings) => expect(s.canvas.mediaLibraryKindByWorkflow).toEqual({ "wf-1": "video", "wf-2": "audio" }),
    },
    {
      name: "the AI key and the custom models",
      mine: (s: Settings) => void (s.ai.apiKey = "sk-mine"),
      theirs: (s: Settings) => void (s.customModels = normalizeCustomModels([model("m1")])),
      check: (s: Settings) => expect([s.ai.apiKey, s.customModels.map((m) => m.id)]).toEqual(["sk-mine", ["m1"]]),
    },
  ])("keeps both windows' changes of $name, on a fresh profile and over stored settings", async ({ mine, theirs, check }) => {
    for (const seed of [undefined, { canvas: { hideEdges: true }, editors: { resolveExe: "/r" } }]) {
      bus = new FakeStoreBus();
      if (seed) bus.seedFile("parvel2-store.json", { settings: seed });
      const { main, wf } = await openTwo();
      change(main, mine);
      await vi.advanceTimersByTimeAsync(300);
      change(wf, theirs);
      await vi.advanceTimersByTimeAsync(1000);

      for (const settings of [stored(), main.getSettings(), wf.getSettings()]) {
        check(settings);
        expect(settings.canvas.hideEdges).toBe(Boolean(seed));
      }
    }
  });

  it("lets the later write of the same key win", async () => {
    const { main, wf } = await openTwo();
    change(main, (s) => void (s.editors.resolveExe = "/first"));
    await vi.advanceTimersByTimeAsync(300);
    change(wf, (s) => void (s.editors.resolveExe = "/second"));
    await vi.advanceTimersByTimeAsync(1000);
    expect([stored(), main.getSettings(), wf.getSettings()].map((s) => s.editors.resolveExe)).toEqual(["/second", "/second", "/second"]);
  });

  it("takes another window's change whose event arrived as where its own changes start", async () => {
    const { main, wf } = await openTwo();
    change(main, (s) => void (s.editors.resolveExe = "/a"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(wf.getSettings().editors.resolveExe).toBe("/a");

    // The second change arrives while the workflow window's own write is pending, so it is not
    // applied there; that write must not put the first one back.
    change(wf, (s) => void (s.canvas.hideEdges = true));
    change(main, (s) => void (s.editors.resolveExe = "/b"));
    await main.flushStores();
    await vi.advanceTimersByTimeAsync(1000);

    expect([stored().editors.resolveExe, stored().canvas.hideEdges]).toEqual(["/b", true]);
    expect(wf.getSettings().editors.resolveExe).toBe("/b");
  });

  it("keeps a change made here while this window's write is under way, and one from elsewhere", async () => {
    const main = await openPage("main");
    const wfBridge = bus.connect("wf-wf-1");
    const wf = await loadStoresPage(wfBridge);
    await wf.initStores();
    await wf.watchSettings();
    const display = vi.fn();
    wf.subscribeUpstreamDisplay(display);

    const hold = bus.holdWrites(wfBridge, "parvel2-store.json");
    change(wf, (s) => void (s.canvas.showMinimap = true));
    await vi.advanceTimersByTimeAsync(600);
    await hold.reached;
    // Another window's change arrives while this window's write waits, then this window changes more.
    change(main, (s) => void (s.canvas.upstreamDisplay = "chip"));
    await main.flushStores();
    change(wf, (s) => void (s.canvas.hideEdges = true));
    hold.release();
    await vi.advanceTimersByTimeAsync(1000);

    const { showMinimap, hideEdges, upstreamDisplay } = stored().canvas;
    expect({ showMinimap, hideEdges, upstreamDisplay }).toEqual({ showMinimap: true, hideEdges: true, upstreamDisplay: "chip" });
    // The other window's change reached this window with its own write.
    expect(wf.getUpstreamDisplay()).toBe("chip");
    expect(display).toHaveBeenCalledWith("chip");
  });

  it("retries a write whose save failed without putting back what it took in from elsewhere", async () => {
    const { main, wf } = await openTwo();
    change(wf, (s) => void (s.canvas.hideEdges = true));
    change(main, (s) => void (s.editors.resolveExe = "/a"));
    await main.flushStores();
    bus.setFailing("parvel2-store.json", "save");
    await expect(wf.flushStores()).rejects.toContain("save");

    change(main, (s) => void (s.editors.resolveExe = "/b"));
    await expect(main.flushStores()).rejects.toContain("save");
    bus.setFailing("parvel2-store.json", "save", false);
    await wf.flushStores();

    expect([stored().editors.resolveExe, stored().canvas.hideEdges]).toEqual(["/b", true]);
  });
});
