// @vitest-environment happy-dom
import { backendTestBed, endlessBody, TEST_START_TIME, type FakeReply } from "../../test/fakeBackend";
import { watchToasts } from "../../test/toasts";
import { canvasFile, mediaNode, md5Of, openTaskWindow, startTask, TASK_WF, type TaskWindowOptions } from "../../test/taskWindow";

const bed = backendTestBed();
const APP = "parvel2-store.json";
const STATUS = "/api/media/status";
const DAY = 86_400_000;
const T0 = TEST_START_TIME;

const nodes = [
  mediaNode("n1", "image", { label: "" }),
  mediaNode("n2", "image", { label: " 猫 " }),
  mediaNode("v1", "video", { label: "" }),
  mediaNode("a1", "audio", {}),
];

let statusReply: FakeReply;

beforeEach(() => {
  bed.bus.seedFile(canvasFile(), { data: { nodes, edges: [] } });
  statusReply = { body: { id: "42", status: "RUNNING" } };
  bed.backend.on("POST", "/api/media/img-1/generate", { body: { taskId: "42" } });
  bed.backend.on("GET", STATUS, () => statusReply);
  bed.backend.on("GET", "/api/wallet", { body: { balance: 1 } });
});

async function page(stored: Record<string, unknown> = { "auth-token": "u-1" }, options: TaskWindowOptions = {}) {
  bed.bus.seedFile(APP, stored);
  return openTaskWindow(bed.bus, bed.backend, options);
}

const answered = (...urls: string[]) => async () => ({ urls });
const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);
const file = (url: string, ext: string) => ({ md5: md5Of(url), ext });
const MB = 1024 * 1024;

describe("storing results", () => {
  it.each([
    ["an image address's own extension", "image", "https://r/a/photo.JPEG?sig=1", "save_image_from_url", { ext: "jpeg", name: "" }],
    ["png for an image address without one", "image", "https://r/result", "save_image_from_url", { ext: "png", name: "" }],
    ["an inline image read in the page", "image", "data:image/jpeg;base64,AAAA", "save_image_bytes", { ext: "jpg", name: "生成结果" }],
    ["an audio address", "audio", "https://r/voice.WAV", "save_audio_from_url", { ext: "wav", name: "音频" }],
    ["mp4 for a video address without extension", "video", "https://r/clip", "save_video_from_url", { ext: "mp4", name: "视频" }],
  ] as const)("stores %s", async (_case, kind, url, command, args) => {
    const w = await page();
    const { id } = startTask(w, { kind, nodeId: kind === "image" ? "n1" : kind === "video" ? "v1" : "a1", submit: answered(url) });
    await advance(0);
    expect(w.bridge.callsOf(command)).toEqual([expect.objectContaining({ workflowId: TASK_WF, ...args })]);
    expect(w.task(id)).toMatchObject({ phase: "done", applied: true, serverTaskId: `custom-${id}` });
    expect(w.task(id)?.resultUrls).toEqual([url.startsWith("data:") ? "（内联结果未写任务表）" : url]);
    // Every stored file enters the workflow's manifest.
    expect(bed.bus.savedValue(canvasFile(), `${kind}-manifest`)).toEqual([expect.objectContaining({ md5: w.task(id)!.media![0]!.md5 })]);
  });

  it("downloads a video in the page when the native download fails, taking the extension from the content type", async () => {
    bed.backend.on("GET", "https://cdn/clip", { raw: "video bytes", headers: { "Content-Type": "video/quicktime; codecs=x" } });
    const w = await page();
    w.bridge.fail("save_video_from_url", "下载失败");
    const { id } = startTask(w, { kind: "video", nodeId: "v1", submit: answered("https://cdn/clip") });
    await advance(0);
    expect(w.bridge.callsOf("save_video_bytes")).toEqual([expect.objectContaining({ ext: "mov", name: "视频" })]);
    expect(w.task(id)?.phase).toBe("done");
  });

  it("tries an address three times, 1 s and 2 s apart, and fails with the page download's status", async () => {
    bed.backend.on("GET", "https://cdn/clip.mp4", { status: 403, raw: "forbidden" });
    const w = await page();
    w.bridge.fail("save_video_from_url", "下载失败");
    const { id, outcome } = startTask(w, { kind: "video", nodeId: "v1", submit: answered("https://cdn/clip.mp4") });
    await advance(0);
    expect(bed.backend.requestsTo("https://cdn/clip.mp4")).toHaveLength(1);
    await advance(1_000);
    expect(bed.backend.requestsTo("https://cdn/clip.mp4")).toHaveLength(2);
    await advance(2_000);
    expect(bed.backend.requestsTo("https://cdn/clip.mp4")).toHaveLength(3);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: "下载生成结果失败（HTTP 403）" });
    expect(await outcome).toMatchObject({ ok: false, error: { message: "下载生成结果失败（HTTP 403）" } });
  });

  it.each([
    // The stream queues one chunk before anyone reads.
    ["one that announces more than the page holds, unread", { "Content-Length": String(3 * 1024 * MB) }, MB],
    ["one that never ends, no further than the page holds", {}, 18 * MB],
  ])("downloads in the page only a small file: %s, failing with the native download's error", async (_case, headers, readAtMost) => {
    const seen: { bytes: number; cancelled: boolean }[] = [];
    bed.backend.on("GET", "https://cdn/voice.mp3", () => {
      const body = endlessBody({ chunkBytes: MB, tripwire: 64 * MB });
      seen.push(body.seen);
      return { stream: body.stream, headers };
    });
    const w = await page();
    w.bridge.fail("save_audio_from_url", "下载失败: 连接被重置");
    const { id } = startTask(w, { kind: "audio", nodeId: "a1", submit: answered("https://cdn/voice.mp3") });
    await advance(3_000);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: "下载失败: 连接被重置" });
    expect(w.bridge.callsOf("save_audio_bytes")).toEqual([]);
    expect(seen.map(({ bytes, cancelled }) => cancelled && bytes <= readAtMost)).toEqual([true, true, true]);
  });

  it("tries a file the native download refused for its size once, and never downloads it in the page", async () => {
    const w = await page();
    w.bridge.fail("save_video_from_url", "下载内容超过上限（2048 MB）");
    const { id, outcome } = startTask(w, { kind: "video", nodeId: "v1", submit: answered("https://cdn/huge.mp4") });
    await advance(10_000);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: "下载内容超过上限（2048 MB）" });
    expect(w.bridge.callsOf("save_video_from_url")).toHaveLength(1);
    expect(bed.backend.requestsTo("https://cdn/huge.mp4")).toEqual([]);
    expect(await outcome).toMatchObject({ ok: false, error: { message: "下载内容超过上限（2048 MB）" } });
  });

  it("gives each native download the time left of the five minutes, and stops the page's own download when they pass", async () => {
    let pageDownloads = 0;
    bed.backend.on("GET", "https://cdn/clip.mp4", () => (++pageDownloads < 3 ? { status: 500, raw: "busy" } : "hang"));
    const signals: AbortSignal[] = [];
    const w = await page();
    w.api.setBackendRuntime({
      fetch: (url, init) => {
        if (init.signal) signals.push(init.signal);
        return bed.backend.fetch(url, init);
      },
      openSocket: bed.backend.openSocket,
    });
    w.bridge.fail("save_video_from_url", "下载失败");
    const { id } = startTask(w, { kind: "video", nodeId: "v1", submit: answered("https://cdn/clip.mp4") });
    await advance(5 * 60_000);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: "保存生成结果超时（5 分钟）" });
    // Tries at 0, 1 and 3 s.
    expect(w.bridge.callsOf("save_video_from_url").map((args) => args.timeoutMs)).toEqual([300_000, 299_000, 297_000]);
    expect(signals.map((signal) => signal.aborted)).toEqual([true, true, true]);
    await advance(10_000);
    expect(bed.backend.requestsTo("https://cdn/clip.mp4")).toHaveLength(3);
  });

  it("keeps one entry for two addresses that deliver the same file, and stores the others when one fails", async () => {
    const w = await page();
    const { id } = startTask(w, { submit: answered("https://r/same.png?v=1", "ftp://r/broken.png", "https://r/same.png?v=2") });
    await advance(3_000);
    expect(w.task(id)).toMatchObject({ phase: "done", media: [file("https://r/same.png", "png")] });
    expect(w.node("n1")?.data).toMatchObject({ image: file("https://r/same.png", "png") });
    expect(w.node("n1")?.data.images).toBeUndefined();
  });
});

describe("a success with a flood of result addresses", () => {
  const flood = (address: (n: number) => string) => answered(...Array.from({ length: 10_000 }, (_, n) => address(n)));
  const image = (n: number) => `https://r/${n}.png`;

  it("stores the first four results and keeps only the addresses it took", async () => {
    const w = await page();
    const { id, outcome } = startTask(w, { submit: flood(image) });
    await advance(0);
    const stored = [0, 1, 2, 3].map((n) => file(image(n), "png"));
    expect(w.bridge.callsOf("save_image_from_url")).toHaveLength(4);
    expect(w.task(id)).toMatchObject({ phase: "done", media: stored });
    expect(w.task(id)?.resultUrls?.length).toBeLessThanOrEqual(8);
    expect(await outcome).toMatchObject({ ok: true, value: { media: stored } });
  });

  it("tries a few addresses in place of failing ones, then fails with the last error", async () => {
    const w = await page();
    const { id, outcome } = startTask(w, { submit: flood((n) => `ftp://r/${n}.png`) });
    // Eight addresses, three tries each, 1 s and 2 s apart.
    await advance(8 * 3_000);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: "无效的地址: ftp://r/7.png" });
    expect(w.bridge.callsOf("save_image_from_url")).toHaveLength(8 * 3);
    expect(await outcome).toMatchObject({ ok: false });
  });

  it("gives up after five minutes when the stores never answer", async () => {
    const w = await page();
    w.bridge.handle("save_image_from_url", () => new Promise(() => {}));
    const { id, outcome } = startTask(w, { submit: flood(image) });
    await advance(5 * 60_000 - 1);
    expect(w.task(id)?.phase).toBe("finalizing");
    await advance(1);
    expect(w.task(id)).toMatchObject({ phase: "failed", error: "保存生成结果超时（5 分钟）" });
    expect(w.bridge.callsOf("save_image_from_url")).toHaveLength(1);
    expect(await outcome).toMatchObject({ ok: false, error: { message: "保存生成结果超时（5 分钟）" } });
  });
});

describe("writing results into the node", () => {
  it.each([
    ["an image, named after its stored file", "image", "n1", " ", "https://r/cat.png", { image: file("https://r/cat.png", "png"), label: md5Of("https://r/cat.png") }],
    ["an image, keeping the node's label trimmed", "image", "n2", " 猫 ", "https://r/cat.png", { image: file("https://r/cat.png", "png"), label: "猫" }],
    ["a video", "video", "v1", "", "https://r/clip.webm", { video: file("https://r/clip.webm", "webm"), label: "video.webm" }],
    ["an audio, leaving its label", "audio", "a1", " ", "https://r/voice.mp3", { audio: file("https://r/voice.mp3", "mp3"), label: " " }],
  ] as const)("writes %s and clears the generating flag", async (_case, kind, nodeId, label, url, fields) => {
    const w = await page();
    // The panel marks the node as it starts the task.
    w.canvas.canvasStore.getState().setDataUntracked(nodeId, { generating: true, label });
    const { outcome } = startTask(w, { kind, nodeId });
    await advance(0);
    statusReply = { body: { id: "42", status: "SUCCESS", resultUrls: [url] } };
    await advance(10_000);
    expect(w.node(nodeId)?.data).toMatchObject({ ...fields, generating: false });
    expect(await outcome).toMatchObject({ ok: true, value: { media: [file(url, url.split(".").pop()!)] } });
    expect(w.api.trackedTaskCount().total).toBe(0);
  });

  it("marks the failed slots of a 4-image result with one failure", async () => {
    const w = await page();
    const { id, outcome } = startTask(w);
    await advance(0);
    const url = (n: number) => `https://r/${n}.png`;
    statusReply = {
      body: {
        id: "42",
        status: "SUCCESS",
        resultUrls: [url(1), url(2), url(4)],
        items: [
          { seq: 4, status: "SUCCESS", resultUrl: url(4) },
          { seq: 1, status: "SUCCESS", resultUrl: url(1) },
          { seq: 3, status: "REFUNDED", refundAmount: 5 },
          { seq: 2, status: "SUCCESS", resultUrl: url(2) },
        ],
      },
    };
    await advance(10_000);
    const stored = [1, 2, 4].map((n) => file(url(n), "png"));
    expect(w.node("n1")?.data).toMatchObject({ image: stored[0], images: stored, imageSlots: { total: 4, failed: [2] }, generating: false });
    expect(w.task(id)?.items?.map((item) => [item.seq, item.state, item.ref?.md5])).toEqual([
      [1, "success", stored[0]!.md5],
      [2, "success", stored[1]!.md5],
      [3, "failed", undefined],
      [4, "success", stored[2]!.md5],
    ]);
    expect(await outcome).toMatchObject({ ok: true, value: { media: stored } });
  });

  it("writes the records of one round together once all have ended, averaging their progress till then", async () => {
    const member = (clientTaskId: string, createdAt: number, fields: Record<string, unknown>) => ({
      clientTaskId,
      workflowId: TASK_WF,
      nodeId: "n1",
      kind: "image",
      batchId: "round-1",
      createdAt,
      updatedAt: T0,
      ...fields,
    });
    const w = await page({
      "auth-token": "u-1",
      "generation-tasks": [
        member("late", T0 - 1_000, { phase: "running", serverTaskId: "42", progress: 40 }),
        member("early", T0 - 2_000, { phase: "done", media: [{ md5: "first", ext: "png" }] }),
      ],
    });
    expect(w.api.nodeTaskProgress(TASK_WF, "n1")).toBe(70);
    expect(w.node("n1")?.data.image).toBeUndefined();

    statusReply = { body: { id: "42", status: "SUCCESS", resultUrls: ["https://r/second.png"] } };
    await advance(500);
    expect(w.node("n1")?.data).toMatchObject({
      image: { md5: "first", ext: "png" },
      images: [{ md5: "first", ext: "png" }, file("https://r/second.png", "png")],
    });
    expect([w.task("early")?.applied, w.task("late")?.applied]).toEqual([true, true]);
    expect(w.task("late")?.roundId).toBe("round-1");
  });

  it("leaves a record whose node was deleted orphaned and tells the panel", async () => {
    const w = await page();
    const { id, outcome } = startTask(w);
    await advance(0);
    w.canvas.canvasStore.getState().removeNodes(["n1"]);
    statusReply = { body: { id: "42", status: "SUCCESS", resultUrls: ["https://r/cat.png"] } };
    await advance(10_000);
    expect(w.task(id)).toMatchObject({ phase: "orphaned", applied: true });
    expect(await outcome).toMatchObject({ ok: false, error: { message: "节点已被删除" } });
  });

  it("orphans nothing against a canvas that opened empty after a failed read, and writes once the file opens", async () => {
    bed.bus.setFailing(canvasFile(), "load");
    const w = await page();
    expect(w.canvas.canvasStore.getState().nodes).toEqual([]);
    const { id, outcome } = startTask(w, { submit: answered("https://r/cat.png") });
    await advance(0);
    expect(w.task(id)).toMatchObject({ phase: "done", applied: false });

    bed.bus.setFailing(canvasFile(), "load", false);
    await advance(2_000);
    expect(w.node("n1")?.data.image).toEqual(file("https://r/cat.png", "png"));
    expect(w.task(id)).toMatchObject({ phase: "done", applied: true });
    expect(await outcome).toMatchObject({ ok: true });
  });

  it("writes nothing in a window that does not show the workflow, and writes when it is attached", async () => {
    const w = await page(undefined, { attach: false });
    const { id } = startTask(w, { submit: answered("https://r/cat.png") });
    await advance(0);
    expect(w.task(id)).toMatchObject({ phase: "done", applied: false });
    expect(w.api.trackedTaskCount().total).toBe(0);
    w.api.attachWorkflowTasks(TASK_WF);
    expect(w.node("n1")?.data.image).toEqual(file("https://r/cat.png", "png"));
    w.api.detachWorkflowTasks("wf-other");
    expect(w.api.attachedWorkflow()).toBe(TASK_WF);
    w.api.detachWorkflowTasks(TASK_WF);
    expect(w.api.attachedWorkflow()).toBeNull();
  });
});

describe("recovery at start", () => {
  const record = (clientTaskId: string, fields: Record<string, unknown>) => ({
    clientTaskId,
    workflowId: TASK_WF,
    nodeId: "n1",
    kind: "image",
    createdAt: T0 - 200_000,
    updatedAt: T0 - 200_000,
    ...fields,
  });

  it.each([
    ["a creation interrupted 120 s ago fails at once", { phase: "creating", updatedAt: T0 - 120_000 }, 0, { phase: "failed", error: "任务在提交过程中被中断，结果未知（可能已在服务器创建）" }],
    ["a younger creation is left to the tick", { phase: "creating", updatedAt: T0 - 60_000 }, 60_000, { phase: "creating" }],
    ["…which fails it once 120 s have passed", { phase: "creating", updatedAt: T0 - 60_000 }, 60_500, { phase: "failed" }],
    ["an interrupted finalising stores its results again", { phase: "finalizing", serverTaskId: "42", resultUrls: ["https://r/again.png"] }, 0, { phase: "done", applied: true, media: [file("https://r/again.png", "png")] }],
    ["a finalising with inline results only fails", { phase: "finalizing", serverTaskId: "42", resultUrls: ["（内联结果未写任务表）"] }, 3_000, { phase: "failed", error: "无效的地址: （内联结果未写任务表）" }],
    ["a running task of the shown workflow is polled at once", { phase: "running", serverTaskId: "42" }, 500, { phase: "running", updatedAt: T0 + 500 }],
    ["a done record never written back is written however old", { phase: "done", applied: false, updatedAt: T0 - 10 * DAY, media: [{ md5: "old", ext: "png" }] }, 0, { phase: "done", applied: true }],
  ])("%s", async (_case, fields, after, expected) => {
    const w = await page({ "auth-token": "u-1", "generation-tasks": [record("r1", fields)] });
    await advance(after);
    expect(w.task("r1")).toMatchObject(expected);
  });

  it("shows a failure that no panel waits for as an error toast in the window showing the workflow", async () => {
    const creating = record("r1", { phase: "creating", updatedAt: T0 - 60_000 });
    const toasts = watchToasts();
    await page({ "auth-token": "u-1", "generation-tasks": [creating] });
    await advance(60_500);
    expect(toasts()).toEqual([expect.objectContaining({ type: "error", title: "任务在提交过程中被中断，结果未知（可能已在服务器创建）" })]);
  });

  it("polls a running task of a workflow not shown 10 s after the start", async () => {
    const running = record("r1", { phase: "running", serverTaskId: "42" });
    const w = await page({ "auth-token": "u-1", "generation-tasks": [running] }, { attach: false });
    expect(w.api.trackedTaskCount().total).toBe(1);
    await advance(9_500);
    expect(bed.backend.requestsTo(STATUS)).toHaveLength(0);
    await advance(500);
    expect(bed.backend.requestsTo(STATUS)).toHaveLength(1);
  });

  it("drops records that ended more than a day ago at the next save", async () => {
    const ended = record("old", { phase: "failed", applied: true, updatedAt: T0 - DAY - 1 });
    const w = await page({ "auth-token": "u-1", "generation-tasks": [ended] });
    expect(w.api.listGenerationTasks()).toEqual([]);
    startTask(w, { submit: answered("https://r/cat.png") });
    await advance(0);
    expect((bed.bus.savedValue(APP, "generation-tasks") as { clientTaskId: string }[]).map((task) => task.clientTaskId)).not.toContain("old");
  });
});
