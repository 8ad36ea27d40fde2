// @vitest-environment happy-dom
import { backendTestBed } from "../../test/fakeBackend";

const customModels = [
  { id: "slow", name: "slow", type: "IMAGE", pollIntervalSec: 12 },
  { id: "plain", name: "plain", type: "IMAGE" },
];

const bed = backendTestBed();

async function page() {
  const { api, stores } = await bed.open({ settings: { customModels } });
  return { api, model: stores.getCustomModels()[0]! };
}

describe("custom-model seam", () => {
  it("fails custom tasks clearly until a runtime registers, and again once it withdraws", async () => {
    const { api, model } = await page();
    const task = { model: "slow", params: {}, createdAt: 0 };
    for (const attempt of [api.submitCustomTask(model, {}), api.customTaskStatus(task)]) {
      await expect(attempt).rejects.toMatchObject({ name: "CustomModelError", message: api.CUSTOM_RUNTIME_MISSING_MESSAGE });
    }

    const status = { id: "t-1", state: "pending" } as never;
    const withdraw = api.registerCustomModelRuntime({
      submitCustomTask: async (_model, values) => ({ taskId: String(values.prompt) }),
      customTaskStatus: async () => status,
    });
    await expect(api.submitCustomTask(model, { prompt: "t-1" })).resolves.toEqual({ taskId: "t-1" });
    await expect(api.customTaskStatus(task)).resolves.toBe(status);
    withdraw();
    await expect(api.customTaskStatus(task)).rejects.toBeInstanceOf(api.CustomModelError);
  });

  it.each([
    ["its own interval", "slow", 12_000],
    ["the stored default", "plain", 5_000],
    ["5 s for a model that no longer exists", "deleted", 5_000],
  ])("polls with %s", async (_what, model, interval) => {
    const { api } = await page();
    expect(api.customPollInterval({ model })).toBe(interval);
  });
});
