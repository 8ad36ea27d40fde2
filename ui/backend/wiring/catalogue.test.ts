// @vitest-environment happy-dom
import { backendTestBed } from "../../test/fakeBackend";

const imageModel = (code: string, more: Record<string, unknown> = {}) => ({ code, name: code, type: "IMAGE", enabled: true, ...more });
const customImageModel = (id: string, more: Record<string, unknown> = {}) => ({ id, name: id, type: "IMAGE", enabled: true, ...more });
const SCHEMA = JSON.stringify([
  { key: "n", options: [{ value: "1" }, { value: "4" }] },
  { key: "resolution", options: [{ value: "2K" }, { value: "4K" }] },
  { key: "seed" },
  { key: "steps", min: 1, max: 50 },
]);

const bed = backendTestBed();
let models: unknown;

beforeEach(() => {
  models = [imageModel("a"), imageModel("b", { paramsJson: SCHEMA })];
  bed.backend.on("GET", "/api/models", () => ({ body: models }));
  localStorage.clear();
});

const page = (customModels: unknown[] = []) => bed.open({ settings: { customModels } });

describe("fetching the catalogue", () => {
  it("shares a running fetch, and keeps the catalogue when an answer is no list or fails", async () => {
    const { api } = await page();
    const told = vi.fn();
    api.onCatalogueChange(told);
    expect(api.getModelCatalogue()).toBeNull();
    await Promise.all([api.fetchModelCatalogue(), api.fetchModelCatalogue()]);
    expect(bed.backend.requestsTo("/api/models")).toHaveLength(1);
    expect(api.modelsOfType("IMAGE").map((m) => m.code)).toEqual(["a", "b"]);
    expect(api.findModelByCode("b")?.paramsJson).toBe(SCHEMA);

    for (const answer of [{ models: [] }, null]) {
      models = answer;
      await api.fetchModelCatalogue();
    }
    bed.backend.on("GET", "/api/models", { status: 500, body: { message: "x" } });
    await api.fetchModelCatalogue();
    expect(api.getModelCatalogue()!.all).toHaveLength(2);
    expect(told).toHaveBeenCalledTimes(1);
  });
});

describe("picker lists", () => {
  it("hands out one list until the catalogue or the custom models change", async () => {
    const { api, stores } = await page([customImageModel("c-1")]);
    await api.fetchModelCatalogue();
    const changed = vi.fn();
    api.onModelOptionsChange(changed);
    const first = api.modelOptions("IMAGE");
    expect(first.map((option) => option.id)).toEqual(["a", "b", "c-1"]);
    expect(api.modelOptions("IMAGE")).toBe(first);

    const settings = stores.getSettings();
    stores.saveSettings({ ...settings, customModels: [] });
    expect(changed).toHaveBeenCalledTimes(1);
    expect(api.modelOptions("IMAGE").map((option) => option.id)).toEqual(["a", "b"]);

    models = [imageModel("z")];
    await api.fetchModelCatalogue();
    expect(changed).toHaveBeenCalledTimes(2);
    expect(api.modelOptions("IMAGE").map((option) => option.id)).toEqual(["z"]);
  });

  it("the effective model falls back to the first offered; its pickable fields are options and ranges", async () => {
    const { api } = await page([customImageModel("c-1", { paramsJson: SCHEMA })]);
    await api.fetchModelCatalogue();
    const keys = (fields: { key: string }[]) => fields.map((field) => field.key);
    expect(api.selectedServerModel("IMAGE", "gone")?.code).toBe("a");
    expect(keys(api.selectableParamFields("IMAGE", "b"))).toEqual(["n", "resolution", "steps"]);
    expect(api.selectedCustomModel("IMAGE", "c-1")?.id).toBe("c-1");
    expect(keys(api.selectableParamFields("IMAGE", "c-1"))).toEqual(["resolution", "steps"]);
    expect(api.selectableParamFields("AUDIO", "b")).toEqual([]);
  });
});

describe("model name cache", () => {
  const stored = () => JSON.parse(localStorage.getItem("model-meta-cache.v1") ?? "{}");

  it("remembers the offered models, so a model that left the catalogue keeps its name", async () => {
    const { api } = await page([customImageModel("c-1", { name: "我的模型" })]);
    api.startModelNameCache();
    await api.fetchModelCatalogue();
    expect(Object.keys(stored())).toEqual(["c-1", "a", "b"]);
    expect(stored().a).toEqual({ name: "a", logo: { kind: "text", text: "a", color: expect.any(String) }, at: 1_800_000_000_000 });

    models = [imageModel("b")];
    await api.fetchModelCatalogue();
    expect(api.modelOptions("IMAGE").some((option) => option.id === "a")).toBe(false);
    expect(api.cachedModelMeta("a")).toMatchObject({ id: "a", name: "a", logo: { kind: "text" } });
    expect(api.cachedModelMeta("never-seen")).toBeUndefined();
  });

  it("writes only when an entry changed", async () => {
    const { api } = await page();
    api.startModelNameCache();
    await api.fetchModelCatalogue();
    const write = vi.spyOn(Storage.prototype, "setItem");
    await api.fetchModelCatalogue();
    expect(write).not.toHaveBeenCalled();
    write.mockRestore();
  });
});
