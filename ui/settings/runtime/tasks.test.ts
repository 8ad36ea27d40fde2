// @vitest-environment happy-dom
import * as backend from "@/backend";
import type { HttpProbeRequest } from "@/native";
import { getSettings, initStores, normalizeCustomModels, saveSettings, type CustomModel } from "@/persistence";
import { setBridgeTransport } from "../../native/bridge";
import { FakeStoreBus } from "../../test/fakeStoreBus";
// The sandbox of model code runs in a real thread here too.
import "../../test/sandboxWorker";
import { startCustomModelRuntime } from "./index";

const model = (fields: Partial<CustomModel>): Partial<CustomModel> => ({
  id: "cm1",
  name: "我的模型",
  type: "IMAGE",
  vars: [
    { key: "baseUrl", value: "https://svc.test" },
    { key: "images", value: "" },
  ],
  paramsJson: JSON.stringify([{ key: "images", array: true }]),
  createTaskCode: `({ request: { url: "{{baseUrl}}/create", method: "POST", body: { images: vars.images, prompt: vars.prompt } }, extractor: (r) => r.data })`,
  getResultCode: `({ request: { url: "{{baseUrl}}/task/{{taskId}}" }, extractor: (r) => r.data })`,
  ...fields,
});

let answers: { status: number; body: unknown; truncated?: unknown }[];
let probes: HttpProbeRequest[];

// One page for the file: its stores opened once, its runtime registered with the task manager's seam.
beforeAll(async () => {
  const bridge = new FakeStoreBus().connect();
  setBridgeTransport(bridge.transport);
  await initStores();
  bridge.handle("http_probe", (args) => {
    probes.push(args.req as HttpProbeRequest);
    const { status, body, truncated = null } = answers.shift() ?? { status: 200, body: {} };
    return { status, ok: status >= 200 && status <= 299, body: typeof body === "string" ? body : JSON.stringify(body), truncated };
  });
  startCustomModelRuntime();
});

afterAll(() => setBridgeTransport(undefined));

/** Stores the models as the settings' list; answers the first as read back. */
function page(models: Partial<CustomModel>[]) {
  saveSettings({ ...getSettings(), customModels: normalizeCustomModels(models) });
  return { backend, stored: normalizeCustomModels(models)[0]! };
}

beforeEach(() => {
  answers = [];
  probes = [];
});

describe("submitting a custom task", () => {
  it.each<[string, unknown, unknown]>([
    ["a task id", { data: { task_id: "t-1" } }, { taskId: "t-1" }],
    ["result addresses at once", { data: { urls: ["https://r/1.png"] } }, { taskId: "", urls: ["https://r/1.png"] }],
    ["addresses beside a task id", { data: { id: "t-2", url: "https://r/2.png" } }, { taskId: "t-2", urls: ["https://r/2.png"] }],
  ])("answers %s", async (_case, body, expected) => {
    const { backend, stored } = page([model({})]);
    answers.push({ status: 200, body });
    await expect(backend.submitCustomTask(stored, { prompt: "猫", images: ["data:image/png;base64,AA"] })).resolves.toEqual(expected);
    expect(JSON.parse(probes[0]!.body!)).toEqual({ images: ["data:image/png;base64,AA"], prompt: "猫" });
  });

  it("leaves an empty list variable out of the code's vars", async () => {
    const { backend, stored } = page([model({})]);
    answers.push({ status: 200, body: { data: "t-3" } });
    await backend.submitCustomTask(stored, { prompt: "p" });
    expect(JSON.parse(probes[0]!.body!)).toEqual({ prompt: "p" });
  });

  it.each([
    ["neither a task id nor an address", 200, { data: { status: "queued" } }, "CustomModelError", "创建任务的代码没有返回任务号（extractor 应返回字符串或 { taskId }，见设置页模版）"],
    ["an error status with a body", 500, `  ${"x".repeat(400)}  `, "Error", `创建任务失败：HTTP 500 — ${"x".repeat(300)}`],
    ["an error status without a body", 404, " ", "Error", "创建任务失败：HTTP 404"],
  ])("fails on %s", async (_case, status, body, name, message) => {
    const { backend, stored } = page([model({})]);
    answers.push({ status, body });
    await expect(backend.submitCustomTask(stored, {})).rejects.toMatchObject({ name, message });
  });
});

describe("the status of a custom task", () => {
  const task = { model: "cm1", serverTaskId: "t-7", params: { prompt: "p" }, createdAt: 0, progress: 20 };

  it("queries with the task id and gives the task manager its record", async () => {
    const { backend } = page([model({})]);
    answers.push({ status: 200, body: { data: { status: "running", progress: 55 } } });
    await expect(backend.customTaskStatus(task)).resolves.toEqual({
      id: "t-7",
      model: "cm1",
      state: "pending",
      rawStatus: "running",
      progress: 55,
      resultUrls: [],
      items: [],
      resultType: null,
      error: null,
      createTime: null,
      finishTime: null,
    });
    expect(probes[0]!.url).toBe("https://svc.test/task/t-7");
  });

  it.each([
    ["a status word", { data: ["https://r/1.png"] }, { state: "success", rawStatus: "SUCCESS", resultUrls: ["https://r/1.png"] }],
    ["the model since deleted", null, { state: "failed", rawStatus: "CUSTOM_ERROR", progress: 20, error: "自定义模型已被删除，任务无法继续" }],
  ])("without %s", async (_case, body, expected) => {
    const { backend } = page(body === null ? [] : [model({})]);
    if (body !== null) answers.push({ status: 200, body });
    await expect(backend.customTaskStatus(task)).resolves.toMatchObject(expected);
  });

  it("fails on an error status with the query's label", async () => {
    const { backend } = page([model({})]);
    answers.push({ status: 502, body: "bad gateway" });
    await expect(backend.customTaskStatus(task)).rejects.toMatchObject({ name: "Error", message: "查询任务结果失败：HTTP 502 — bad gateway" });
  });

  it("fails at once, not pending, when the query's answer arrived only in part", async () => {
    const { backend } = page([model({})]);
    answers.push({ status: 200, body: '{"data":{"status":"running"', truncated: { reason: "read", error: "Transferred a partial file" } });
    const status = backend.customTaskStatus(task);
    await expect(status).rejects.toBeInstanceOf(backend.CustomModelError);
    await expect(status).rejects.toThrow("模型服务返回的内容未传完，连接已中断（HTTP 200）：Transferred a partial file");
  });

  it("fails as the code's fault when the query code never finishes, so the task fails at once", async () => {
    const { backend } = page([model({ getResultCode: "(() => { while (true) {} })()" })]);
    const status = backend.customTaskStatus(task);
    await expect(status).rejects.toBeInstanceOf(backend.CustomModelError);
    await expect(status).rejects.toThrow("代码运行超时（5 秒），已终止");
    expect(probes).toEqual([]);
  });
});
