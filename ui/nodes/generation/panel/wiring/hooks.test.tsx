// @vitest-environment happy-dom
import { act, renderHook } from "@testing-library/react";
import { backendTestBed } from "../../../../test";

const bed = backendTestBed();
const SCHEMA = JSON.stringify([
  { key: "n", options: [{ value: "1" }, { value: "4" }] },
  { key: "resolution", options: [{ value: "2K" }, { value: "4K" }] },
]);
const model = (code: string, type: string, more: Record<string, unknown> = {}) => ({ code, name: `名${code}`, type, enabled: true, ...more });

beforeEach(() => {
  localStorage.clear();
  bed.backend.on("GET", "/api/models", {
    body: [
      model("img-a", "IMAGE", { paramsJson: SCHEMA, billingMode: "PER_CALL", inputPrice: 4 }),
      model("vid-text", "VIDEO", { kinds: ["text"] }),
      model("vid-ref", "VIDEO", { kinds: ["reference"] }),
    ],
  });
});

async function page(customModels: unknown[] = []) {
  const w = await bed.open({ settings: { customModels } });
  const hooks = await import("../index");
  const { canvasStore } = await import("@/canvas");
  return { ...w, hooks, canvasStore };
}

describe("a node's model", () => {
  it("is offline only once the catalogue has loaded, showing the cached name", async () => {
    localStorage.setItem("model-meta-cache.v1", JSON.stringify({ gone: { name: "旧模型", logo: null, at: 1 } }));
    const { api, hooks } = await page();
    const { result } = renderHook(() => hooks.useModelChoice("image", { modelId: "gone" }));
    expect(result.current).toMatchObject({ offline: null, effectiveId: "gpt-image-2", selected: undefined });

    await act(() => api.fetchModelCatalogue());
    expect(result.current).toMatchObject({ offline: { id: "gone", name: "旧模型" }, effectiveId: "img-a", selected: undefined });
  });

  it("of a video in a mode its model does not serve is the mode's first, the stored id kept", async () => {
    const { api, hooks } = await page();
    await api.fetchModelCatalogue();
    const { result } = renderHook(() => hooks.useModelChoice("video", { modelId: "vid-text" }, "reference"));
    expect(result.current).toMatchObject({ offline: null, storedId: "vid-text", effectiveId: "vid-ref" });
    expect(result.current.selected?.id).toBe("vid-ref");
  });
});

describe("a node's parameters", () => {
  it("offer the count for a backend image model and write a change in one update", async () => {
    const { api, hooks, canvasStore } = await page();
    await api.fetchModelCatalogue();
    const data = { modelId: "img-a", resolution: "4K" };
    canvasStore.setState({ nodes: [{ id: "n", type: "image", position: { x: 0, y: 0 }, data }] } as never);
    const { result } = renderHook(() => {
      const choice = hooks.useModelChoice("image", data);
      const params = hooks.useParamChoice("image", "n", data, choice);
      return { params, price: hooks.usePrice({ kind: "image", choice, values: params.values }) };
    });
    expect(result.current.params.fields.map((field) => field.key)).toEqual(["resolution", "count"]);
    expect(result.current.params.values).toEqual({ resolution: "4K", count: "1张" });
    expect(result.current.price).toEqual({ label: "⚡4", cost: 4, powerBlocked: false });

    act(() => result.current.params.setValues({ resolution: "4K", count: "4张" }));
    expect(canvasStore.getState().nodes[0]!.data).toEqual({ ...data, count: "4张", params: { resolution: "4K" } });
  });

  it("offer no count for a custom image model that makes one image", async () => {
    const custom = { id: "cm", name: "我的", type: "IMAGE", enabled: true, multiImage: false, paramsJson: SCHEMA };
    const { hooks } = await page([custom]);
    const data = { modelId: "cm" };
    const { result } = renderHook(() => {
      const choice = hooks.useModelChoice("image", data);
      return { choice, params: hooks.useParamChoice("image", "n", data, choice) };
    });
    expect(result.current.choice.customRecord?.id).toBe("cm");
    expect(result.current.params.fields.map((field) => field.key)).toEqual(["resolution"]);
  });
});

it("blocks for power only once a balance is known and below the price", async () => {
  const { api, hooks } = await page();
  await api.fetchModelCatalogue();
  const { result } = renderHook(() => {
    const choice = hooks.useModelChoice("image", { modelId: "img-a" });
    return hooks.usePrice({ kind: "image", choice, values: { count: "2张" } });
  });
  expect(result.current).toEqual({ label: "⚡8", cost: 8, powerBlocked: false });
  act(() => api.setBalance(7));
  expect(result.current.powerBlocked).toBe(true);
  act(() => api.setBalance(8));
  expect(result.current.powerBlocked).toBe(false);
});
