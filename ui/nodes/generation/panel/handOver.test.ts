// @vitest-environment happy-dom
import { backendTestBed, watchToasts, type FakeReply } from "../../../test";
import { canvasFile, mediaNode, openTaskWindow, TASK_WF, type TaskWindow } from "../../../test/taskWindow";

const bed = backendTestBed();
const GENERATE = "/api/media/img-1/generate";
const STATUS = "/api/media/status";

let statusReply: FakeReply;

beforeEach(() => {
  statusReply = { body: { id: "42", status: "RUNNING" } };
  bed.bus.seedFile(canvasFile(), { data: { nodes: [mediaNode("n1", "image", { label: "" })], edges: [] } });
  bed.bus.seedFile("parvel2-store.json", { "auth-token": "u-1" });
  bed.backend.on("POST", GENERATE, { body: { taskId: "42", deduct: 5, balance: 95 } });
  bed.backend.on("GET", STATUS, () => statusReply);
});

async function page() {
  const w = await openTaskWindow(bed.bus, bed.backend);
  // The panel's modules of this window's module set.
  const panel = await import("./index");
  const store = await import("./store/loginPrompt");
  const generating = () => w.node("n1")?.data.generating === true;
  const handOver = (extra: Partial<Parameters<typeof panel.handOverGeneration>[0]> = {}) => {
    let settled = false;
    void panel.handOverGeneration({ kind: "image", workflowId: TASK_WF, nodeId: "n1", model: "img-1", params: { prompt: "猫" }, ...extra }).then(
      () => (settled = true),
    );
    return { settled: () => settled };
  };
  return { ...w, panel, loginKind: () => store.loginPrompt.getState().kind, generating, handOver };
}

const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);
const onlyTask = (w: TaskWindow) => w.api.listGenerationTasks()[0]!;

describe("handing a generation to the task manager", () => {
  it("marks the node, posts with the record's key and takes the answer's balance", async () => {
    const w = await page();
    const run = w.handOver();
    expect(w.generating()).toBe(true);
    await advance(0);
    const [sent] = bed.backend.requestsTo(GENERATE);
    expect(sent!.headers.get("Idempotency-Key")).toBe(onlyTask(w).clientTaskId);
    expect(JSON.parse(sent!.body!)).toEqual({ prompt: "猫" });
    expect(w.api.getBalance()).toBe(95);
    expect(run.settled()).toBe(false);
  });

  it("clears generating and shows the backend's message when the task fails", async () => {
    const toasts = watchToasts();
    statusReply = { body: { id: "42", status: "REFUNDED", refundAmount: 5 } };
    const w = await page();
    const run = w.handOver();
    await advance(15_000);
    expect(run.settled()).toBe(true);
    expect(w.generating()).toBe(false);
    expect(toasts()).toEqual([{ type: "error", title: "生成失败，已退回 5 🔋", duration: Infinity }]);
    expect(w.loginKind()).toBeNull();
  });

  it("asks for login when creating the task is refused for that reason, and clears generating", async () => {
    const toasts = watchToasts();
    bed.backend.on("POST", GENERATE, { status: 401, body: { code: 40100, message: "请先登录" } });
    const w = await page();
    w.handOver({ kind: "video" });
    await advance(0);
    expect(w.loginKind()).toBe("video");
    expect(w.generating()).toBe(false);
    expect(toasts()).toEqual([]);
  });

  it("asks for login but keeps generating while the task waits paused for it", async () => {
    statusReply = { status: 401, body: { code: 40100, message: "请先登录" } };
    const w = await page();
    w.handOver();
    await advance(15_000);
    expect(onlyTask(w).phase).toBe("paused");
    expect(w.loginKind()).toBe("image");
    expect(w.generating()).toBe(true);
  });

  it("fails a custom model's answer without task id or results with the guide text", async () => {
    const toasts = watchToasts();
    const w = await page();
    w.api.registerCustomModelRuntime({
      submitCustomTask: async () => ({ taskId: "" }),
      customTaskStatus: async () => Promise.reject(new Error("unused")),
    });
    const customModel = { id: "cm1", name: "我的", type: "IMAGE", enabled: true } as never;
    w.handOver({ model: "cm1", customModel });
    await advance(0);
    expect(onlyTask(w)).toMatchObject({ source: "custom", phase: "failed" });
    expect(w.generating()).toBe(false);
    expect(toasts().map((toast) => toast.title)).toEqual([
      "创建任务的代码没有返回任务号（extractor 应返回字符串或 { taskId }，见设置页模版）",
    ]);
  });
});
