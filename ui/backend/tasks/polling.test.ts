// @vitest-environment happy-dom
import { ERROR_TEXT_MAX_CHARS } from "@/widgets";
import { NETWORK_FAILURE_MESSAGE } from "../model/apiError";
import { backendTestBed, TEST_START_TIME } from "../../test/fakeBackend";
import { canvasFile, mediaNode, openTaskWindow, startTask, TASK_WF, type TaskWindow } from "../../test/taskWindow";
import type { FakeReply } from "../../test/fakeBackend";

const bed = backendTestBed();
const GENERATE = "/api/media/img-1/generate";
const STATUS = "/api/media/status";

/** Seconds since the test began at which the status endpoint was asked. */
let statusAsked: number[];
let statusReplies: FakeReply[];

beforeEach(() => {
  statusAsked = [];
  statusReplies = [];
  bed.bus.seedFile(canvasFile(), { data: { nodes: [mediaNode("n1", "image", { label: "" })], edges: [] } });
  bed.backend.on("POST", GENERATE, { body: { taskId: "42", deduct: 5, balance: 95 } });
  bed.backend.on("GET", STATUS, () => {
    statusAsked.push((Date.now() - TEST_START_TIME) / 1000);
    return statusReplies.length > 1 ? statusReplies.shift()! : (statusReplies[0] ?? { body: { id: "42", status: "RUNNING" } });
  });
  bed.backend.on("GET", "/api/wallet", { body: { balance: 115 } });
});

async function page(stored: Record<string, unknown> = { "auth-token": "u-1" }) {
  bed.bus.seedFile("parvel2-store.json", stored);
  return openTaskWindow(bed.bus, bed.backend);
}

const startImage = (w: TaskWindow, params?: Record<string, unknown>) => startTask(w, { params });

const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

describe("submitting", () => {
  it("sends the record's id as idempotency key once the record is on disk, without its reference lists", async () => {
    const onDisk: unknown[] = [];
    bed.backend.on("POST", GENERATE, () => {
      onDisk.push(bed.bus.savedValue("parvel2-store.json", "generation-tasks"));
      return { body: { taskId: "42" } };
    });
    const w = await page();
    const { id, task } = startImage(w, { prompt: "猫", images: ["data:image/png;base64,AA", "data:image/png;base64,BB"] });
    expect(task.phase).toBe("creating");
    await advance(0);
    const [sent] = bed.backend.requestsTo(GENERATE);
    expect(sent!.headers.get("Idempotency-Key")).toBe(id);
    expect(JSON.parse(sent!.body!)).toEqual({ prompt: "猫", images: ["data:image/png;base64,AA", "data:image/png;base64,BB"] });
    expect(onDisk).toEqual([[expect.objectContaining({ clientTaskId: id, phase: "creating" })]]);
    expect(w.task(id)).toMatchObject({ phase: "submitted", serverTaskId: "42", params: { prompt: "猫", images: "<2 张参考图>" } });
    expect(bed.bus.savedValue("parvel2-store.json", "generation-tasks")).toEqual([expect.objectContaining({ clientTaskId: id, phase: "submitted" })]);
    expect(w.api.nodeHasActiveTask(TASK_WF, "n1")).toBe(true);
    expect(w.api.nodeHasActiveTask(TASK_WF, "n1", id)).toBe(false);
    expect(w.api.trackedTaskCount()).toEqual({ total: 1 });
  });

  it("retries a generate request that hangs past its time limit with the same key, making one task", async () => {
    let calls = 0;
    bed.backend.on("POST", GENERATE, () => (++calls === 1 ? "hang" : { body: { taskId: "42" } }));
    const w = await page();
    const { id } = startImage(w);
    await advance(119_000);
    expect(w.task(id)?.phase).toBe("creating");
    await advance(1_000 + 800);
    const keys = bed.backend.requestsTo(GENERATE).map((request) => request.headers.get("Idempotency-Key"));
    expect(keys).toEqual([id, id]);
    expect(w.task(id)).toMatchObject({ phase: "submitted", serverTaskId: "42" });
  });

  it.each([
    ["an answer without task id", { body: { deduct: 1 } }, "生成任务创建失败：接口没有返回 taskId", 1],
    ["a refusal", { status: 402, body: { code: 40201, message: "余额不足" } }, "余额不足", 1],
    ["three unanswered tries", { fail: "connection refused" }, NETWORK_FAILURE_MESSAGE, 3],
  ])("fails the record after %s", async (_case, reply: FakeReply, message, tries) => {
    bed.backend.on("POST", GENERATE, reply);
    const w = await page();
    const { id, outcome } = startImage(w);
    await advance(800 + 1_600);
    expect(bed.backend.requestsTo(GENERATE)).toHaveLength(tries);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: message, applied: true });
    expect(await outcome).toMatchObject({ ok: false, error: { message } });
    expect(w.node("n1")?.data.generating).not.toBe(true);
    expect(w.api.trackedTaskCount().total).toBe(0);
  });

  it("keeps the start of a failure's message of megabytes in the record, which every window reads from the store", async () => {
    bed.backend.on("POST", GENERATE, { status: 500, body: { message: "上游服务错误：" + "x".repeat(5_000_000) } });
    const w = await page();
    const { id, outcome } = startImage(w);
    await advance(800 + 1_600);
    const stored = w.task(id)?.error ?? "";
    expect(stored).toMatch(/^上游服务错误：x+…$/);
    expect(stored.length).toBeLessThanOrEqual(ERROR_TEXT_MAX_CHARS);
    expect(await outcome).toMatchObject({ ok: false });
  });
});

describe("polling", () => {
  it("polls first after 10 s, then every 15 s with the socket closed and every 60 s with it open", async () => {
    const w = await page();
    w.api.startPushSocket();
    const { id } = startImage(w);
    await advance(9_500);
    expect(statusAsked).toEqual([]);
    await advance(16_000);
    expect(statusAsked).toEqual([10, 25]);
    expect(w.task(id)?.phase).toBe("running");

    bed.backend.lastSocket()!.open();
    await advance(500);
    expect(statusAsked).toEqual([10, 25, 26]);
    await advance(59_000);
    expect(statusAsked).toHaveLength(3);
    await advance(1_000);
    expect(statusAsked).toEqual([10, 25, 26, 86]);
  });

  it("waits 4, 8 and 16 s after failed polls and fails the record at the 40th failure in a row", async () => {
    statusReplies = [{ fail: "connection refused" }];
    const w = await page();
    const { id, outcome } = startImage(w);
    await advance(40_000);
    expect(statusAsked).toEqual([10, 14, 22, 38]);
    expect(w.task(id)).toMatchObject({ phase: "submitted", poll: { attempts: 4 } });

    await advance(35 * 30_000);
    expect(statusAsked).toHaveLength(39);
    expect(w.task(id)?.phase).toBe("submitted");
    await advance(30_000);
    expect(statusAsked).toHaveLength(40);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: NETWORK_FAILURE_MESSAGE });
    expect(await outcome).toMatchObject({ ok: false, error: { message: NETWORK_FAILURE_MESSAGE } });
  });

  it("starts counting failures again after an answered poll", async () => {
    const running: FakeReply = { body: { id: "42", status: "RUNNING" } };
    statusReplies = [{ fail: "down" }, { fail: "down" }, running, { fail: "down" }, running];
    const w = await page();
    const { id } = startImage(w);
    await advance(50_000);
    // 10 fails, +4 fails, +8 answers, +15 fails, +4 answers.
    expect(statusAsked).toEqual([10, 14, 22, 37, 41]);
    expect(w.task(id)?.poll.attempts).toBe(0);
  });

  it.each([
    ["a refund", { id: "42", status: "REFUNDED", refundAmount: 20 }, "生成失败，已退回 20 🔋"],
    ["a failure without refund", { id: "42", status: "REFUNDED" }, "生成失败"],
    ["success without addresses", { id: "42", status: "SUCCESS" }, "任务成功但没有返回结果地址"],
    ["a task the backend does not know", { status: 404, body: { message: "任务不存在" } }, "任务不存在"],
    // As large at every poll: failed at the first, not after 40 polls and 18 minutes.
    ["a status answer past its bound", { raw: `{"id":"42","status":"RUNNING","log":"${"x".repeat(1024 * 1024)}"}` }, "后端返回的内容过大（超过 1 MB），未读取"],
  ])("fails the record on %s and refreshes the balance after a reported end", async (_case, reply, message) => {
    statusReplies = ["id" in reply ? { body: reply } : (reply as FakeReply)];
    const w = await page();
    const { id, outcome } = startImage(w);
    await advance(10_000);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: message });
    expect(await outcome).toMatchObject({ ok: false, error: { message } });
    expect(bed.backend.requestsTo("/api/wallet")).toHaveLength("id" in reply ? 1 : 0);
  });

  it("ignores a status of another task and keeps the reported progress", async () => {
    statusReplies = [{ body: { id: "41", status: "SUCCESS", resultUrls: ["https://r/a.png"] } }, { body: { id: "42", status: "RUNNING", progress: 30 } }];
    const w = await page();
    const { id } = startImage(w);
    await advance(10_000);
    expect(w.task(id)?.phase).toBe("submitted");
    await advance(15_000);
    expect(w.task(id)).toMatchObject({ phase: "running", progress: 30 });
    expect(w.api.nodeTaskProgress(TASK_WF, "n1")).toBe(30);
  });
});

describe("pausing on token errors", () => {
  const unauthorized: FakeReply = { status: 401, body: { code: 40100, message: "请先登录" } };

  it("pauses on 40100, rejects the panel's wait with the error, and resumes with an immediate poll 30 s later", async () => {
    statusReplies = [unauthorized, { body: { id: "42", status: "RUNNING" } }];
    const w = await page();
    const { id, outcome } = startImage(w);
    await advance(10_000);
    expect(w.task(id)).toMatchObject({ phase: "paused", error: "登录状态失效，任务已暂停" });
    expect(await outcome).toMatchObject({ ok: false, error: { name: "ApiError", code: 40100 } });
    expect(w.api.trackedTaskCount().total).toBe(0);
    expect(w.api.nodeHasActiveTask(TASK_WF, "n1")).toBe(true);

    await advance(29_500);
    expect(statusAsked).toEqual([10]);
    await advance(500);
    expect(statusAsked).toEqual([10, 40]);
    expect(w.task(id)).toMatchObject({ phase: "running", poll: { attempts: 0 } });
    expect(w.task(id)?.error).toBeUndefined();
  });

  it("stays paused after 40101 cleared the token, until the user logs in again", async () => {
    statusReplies = [{ status: 401, body: { code: 40101, message: "令牌失效" } }, { body: { id: "42", status: "RUNNING" } }];
    const w = await page();
    const { id } = startImage(w);
    await advance(10_000);
    expect(w.task(id)?.phase).toBe("paused");
    expect(w.api.getTokens().userToken).toBeNull();
    await advance(60_000);
    expect(statusAsked).toEqual([10]);

    w.api.setUserToken("u-2");
    await advance(500);
    expect(statusAsked).toEqual([10, 70.5]);
    expect(w.task(id)?.phase).toBe("running");
  });
});

describe("push messages", () => {
  it("apply a task's news from the socket without a poll", async () => {
    const w = await page();
    w.api.startPushSocket();
    const socket = bed.backend.lastSocket()!;
    socket.open();
    const { id, outcome } = startImage(w);
    await advance(0);
    socket.receive({ type: "task", task: { id: "42", status: "RUNNING", progress: 55 }, wallet: { balance: 80 } });
    expect(w.task(id)).toMatchObject({ phase: "running", progress: 55 });
    socket.receive({ type: "task", task: { id: 42, status: "SUCCESS", resultUrls: ["https://r/cat.png"] } });
    await advance(0);
    expect(statusAsked).toEqual([]);
    expect(w.task(id)).toMatchObject({ phase: "done", applied: true, media: [{ md5: "md5-httpsrcatpng", ext: "png" }] });
    expect(await outcome).toMatchObject({ ok: true });
  });

  it("write the list once per progress message, and the node's progress read after each follows it", async () => {
    const w = await page();
    w.api.startPushSocket();
    const socket = bed.backend.lastSocket()!;
    socket.open();
    const { id } = startImage(w);
    await advance(0);
    let changes = 0;
    w.api.onGenerationTasksChange(() => changes++);
    const seen = [10, 35, 35, 80].map((progress) => {
      changes = 0;
      socket.receive({ type: "task", task: { id: "42", status: "RUNNING", progress }, wallet: null });
      return { changes, progress: w.api.nodeTaskProgress(TASK_WF, "n1") };
    });
    expect(seen).toEqual([10, 35, 35, 80].map((progress) => ({ changes: 1, progress })));
    expect(w.task(id)).toMatchObject({ phase: "running", progress: 80 });
  });
});
