// @vitest-environment happy-dom
import { backendTestBed, TEST_START_TIME } from "../../test/fakeBackend";
import { canvasFile, mediaNode, openTaskWindow, startTask, TASK_WF, type TaskWindow } from "../../test/taskWindow";
import { CUSTOM_RUNTIME_MISSING_MESSAGE } from "../wiring/customModelAdapter";
import type { TaskStatus } from "../model/taskStatus";
import type { CustomTaskRef } from "../wiring/customModelAdapter";

const bed = backendTestBed();
const T0 = TEST_START_TIME;

const customModels = [
  { id: "cm1", name: "我的模型", enabled: true, pollIntervalSec: 3 },
  { id: "cm-off", name: "停用的模型", enabled: false },
];

const status = (state: TaskStatus["state"], resultUrls: string[] = []): TaskStatus => ({
  id: "c-9",
  model: "cm1",
  state,
  rawStatus: state.toUpperCase(),
  progress: null,
  resultUrls,
  items: [],
  resultType: null,
  createTime: null,
  finishTime: null,
  error: state === "failed" ? "服务说不行" : null,
});

/** Errors are made with the page's own classes, which the manager tells apart. */
type StatusStep = (ref: CustomTaskRef, api: TaskWindow["api"]) => Promise<TaskStatus>;

let asked: { at: number; ref: CustomTaskRef }[];

beforeEach(() => {
  asked = [];
  bed.bus.seedFile(canvasFile(), { data: { nodes: [mediaNode("n1", "image")], edges: [] } });
  bed.bus.seedFile("parvel2-store.json", { "auth-token": "u-1", settings: { customModels } });
});

async function customPage(step: StatusStep | null) {
  const w = await openTaskWindow(bed.bus, bed.backend);
  if (step) {
    w.api.registerCustomModelRuntime({
      submitCustomTask: async () => ({ taskId: "unused" }),
      customTaskStatus: (ref) => {
        asked.push({ at: (Date.now() - T0) / 1000, ref });
        return step(ref, w.api);
      },
    });
  }
  return w;
}

const startCustom = (w: TaskWindow, model = "cm1") =>
  startTask(w, { model, source: "custom", params: { prompt: "p", images: ["data:a"] }, submit: async () => ({ taskId: "c-9" }) });

const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

describe("custom model tasks", () => {
  it("are polled at the model's interval with the record's parameters, placeholders left out", async () => {
    const w = await customPage(async () => status("pending"));
    const { id } = startCustom(w);
    await advance(6_500);
    expect(asked.map((call) => call.at)).toEqual([3, 6]);
    expect(asked[0]!.ref).toMatchObject({ model: "cm1", serverTaskId: "c-9", params: { prompt: "p" } });
    expect(asked[0]!.ref.params).not.toHaveProperty("images");
    expect(w.task(id)).toMatchObject({ phase: "running", source: "custom" });
  });

  it.each<[string, string, StatusStep | null, number, string]>([
    ["the model was deleted", "cm-gone", async () => status("pending"), 5_000, "自定义模型已被删除，任务无法继续"],
    ["the model was disabled", "cm-off", async () => status("pending"), 5_000, "自定义模型「停用的模型」已停用，任务无法继续"],
    ["no result came within 30 minutes", "cm1", async () => status("pending"), 1_803_000, "等待任务结果超时（30 分钟）"],
    ["the model's code failed", "cm1", async (_ref, api) => Promise.reject(new api.CustomModelError("结果代码出错")), 3_000, "结果代码出错"],
    ["the runtime never registered", "cm1", null, 3_000, CUSTOM_RUNTIME_MISSING_MESSAGE],
    ["the service reported failure", "cm1", async () => status("failed"), 3_000, "服务说不行"],
  ])("fail when %s", async (_case, model, step, after, message) => {
    const w = await customPage(step);
    const { id, outcome } = startCustom(w, model);
    await advance(after - 500);
    expect(w.task(id)?.phase).not.toBe("failed");
    await advance(500);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: message });
    expect(await outcome).toMatchObject({ ok: false, error: { message } });
  });

  it("are submitted once, even when no answer arrived", async () => {
    const w = await customPage(async () => status("pending"));
    let tries = 0;
    const { id } = startTask(w, {
      model: "cm1",
      source: "custom",
      submit: async () => {
        tries++;
        throw new w.api.ApiError("网络请求失败，请检查网络状态", 0, "offline", null);
      },
    });
    await advance(5_000);
    expect(tries).toBe(1);
    expect(w.task(id)?.phase).toBe("failed");
  });

  it("count one call and store results answered at once", async () => {
    const w = await customPage(null);
    const counted: number[] = [];
    w.api.setCallCounter(() => counted.push(1));
    startTask(w, { model: "cm1", source: "custom", submit: async () => ({ urls: ["https://r/now.png"] }) });
    startTask(w, { model: "cm1", source: "custom", submit: async () => ({}) });
    await advance(0);
    expect(counted).toHaveLength(1);
    expect(w.api.workflowGenerationTasks(TASK_WF).map((task) => [task.phase, task.error])).toEqual([
      ["done", undefined],
      ["failed", "提交任务未返回 taskId"],
    ]);
  });
});
