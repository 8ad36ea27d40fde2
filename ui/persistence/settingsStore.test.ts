import { FakeStoreBus } from "../test/fakeStoreBus";
import { loadStoresPage } from "../test/loadPage";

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
