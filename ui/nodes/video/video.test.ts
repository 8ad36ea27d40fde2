// @vitest-environment happy-dom
import { FakeStoreBus, watchToasts, type FakeBridge } from "../../test";
import { loadStoresPage } from "../../test/loadPage";
import type { CanvasNode } from "@/canvas";
import { derivedPosition } from "./model/placement";
import { sourceAction, type ElementSnapshot } from "./model/source";
import { movedRange, openingRange, type TrimRange } from "./model/trim";
import { videoNodeSize } from "./model/videoSize";

const WF = "wf-1700000000000";
const OTHER_WF = "wf-1700000000001";
const FILE = `canvases/${WF}/canvas.json`;
const videoEntry = { md5: "v1", ext: "mp4", path: "/d/videos/v1.mp4", name: "clip.mp4", size: 9, refs: [], createdAt: 1 };
const videoNode = { id: "v", type: "video", position: { x: 100, y: 50 }, data: { label: "", prompt: "海边", video: { md5: "v1", ext: "mp4" }, width: 416 } };
const saved = (kind: string, md5: string, name: string, ext: string) => ({ md5, ext, path: `/d/${kind}/${md5}.${ext}`, name, size: 4 });

describe("videoNodeSize", () => {
  it.each<[number, number, { width: number; height: number } | null]>([
    [1920, 1080, { width: 720, height: 405 }],
    [1080, 1920, { width: 315, height: 560 }],
    [640, 360, { width: 512, height: 288 }],
    [0, 1080, null],
    [Number.NaN, 1080, null],
    [1920, Number.POSITIVE_INFINITY, null],
  ])("%s × %s", (width, height, expected) => {
    expect(videoNodeSize(width, height)).toEqual(expected);
  });
});

describe("trim range", () => {
  it.each<[string, TrimRange | null, TrimRange | null]>([
    ["opens at the position up to the end", openingRange(5, 10), { start: 5, end: 10 }],
    ["keeps 0.1 s before the end", openingRange(10, 10), { start: 9.9, end: 10 }],
    ["needs a known duration", openingRange(3, Number.NaN), null],
    ["start stops 0.1 s before the end", movedRange({ start: 2, end: 6 }, "start", 8, 10), { start: 5.9, end: 6 }],
    ["start stops at 0", movedRange({ start: 2, end: 6 }, "start", -3, 10), { start: 0, end: 6 }],
    ["end stops 0.1 s after the start", movedRange({ start: 2, end: 6 }, "end", 1, 10), { start: 2, end: 2.1 }],
    ["end stops at the duration", movedRange({ start: 2, end: 6 }, "end", 12, 10), { start: 2, end: 10 }],
  ])("%s", (_name, range, expected) => {
    if (expected === null) expect(range).toBeNull();
    else expect(range).toEqual({ start: expect.closeTo(expected.start, 9), end: expect.closeTo(expected.end, 9) });
  });
});

describe("the element's source", () => {
  const atStart: ElementSnapshot = { src: "", paused: true, currentTime: 0, readyState: 0, networkState: 0 };
  const holding = { ...atStart, src: "asset://a", readyState: 1, networkState: 1 };
  it.each<[string, ElementSnapshot, string | null, boolean, string]>([
    ["shown in detail: the source is set", atStart, "asset://a", true, "attach"],
    ["out of detail at the start: the source goes", holding, "asset://a", false, "detach"],
    ["out of detail while playing: kept", { ...holding, paused: false }, "asset://a", false, "none"],
    ["out of detail away from the start: kept", { ...holding, currentTime: 3 }, "asset://a", false, "none"],
    ["out of detail without a source: no poster replaced", atStart, "asset://a", false, "none"],
    ["a replaced video while playing: the new one", { ...holding, paused: false }, "asset://b", false, "attach"],
    ["a source that loaded nothing and waits: loaded again", { ...holding, readyState: 0, networkState: 1 }, "asset://a", true, "reload"],
    ["a source still loading: left alone", { ...holding, readyState: 0, networkState: 2 }, "asset://a", true, "none"],
    ["no video any more: the source goes", { ...holding, paused: false }, null, true, "detach"],
  ])("%s", (_name, element, url, detail, action) => {
    expect(sourceAction(element, url, detail)).toBe(action);
  });
});

describe("derived node position", () => {
  const video = (extra: Partial<CanvasNode> = {}, data: Record<string, unknown> = {}): CanvasNode => ({ id: "v", type: "video", position: { x: 10, y: 20 }, data, ...extra });
  const other = (id: string, x: number, y: number, width: number, height: number, parentId?: string): CanvasNode => ({
    id,
    type: "text",
    position: { x, y },
    data: { width, height },
    ...(parentId ? { parentId } : {}),
  });

  it.each<[string, Partial<CanvasNode>, Record<string, unknown>, number]>([
    ["its own width first", { measured: { width: 500 } }, { width: 720 }, 10 + 720 + 40],
    ["else as measured", { measured: { width: 500 } }, {}, 10 + 500 + 40],
    ["else a video node's 416", {}, {}, 10 + 416 + 40],
  ])("on a free canvas, right of the video and level with it: %s", (_name, extra, data, x) => {
    const source = video(extra, data);
    expect(derivedPosition(source, "image", [source])).toEqual({ x, y: 20 });
  });

  // The spot of an image node from this video is x 466, y 20, an image node being 480 × 298.
  it.each<[string, CanvasNode[], number]>([
    ["an earlier node from the video there: below it, a gap apart", [other("frame", 466, 20, 480, 298)], 20 + 298 + 40],
    ["two earlier ones: below both", [other("frame", 466, 20, 480, 298), other("trim", 466, 358, 416, 262)], 358 + 262 + 40],
    ["a node reaching in from the left: below it", [other("note", 300, -100, 200, 200)], 100 + 40],
    ["a node within 20 px below the spot: below it", [other("note", 466, 20 + 298 + 19, 100, 50)], 20 + 298 + 19 + 50 + 40],
    ["an image node just made, not sized yet: as large as image nodes are drawn", [{ id: "new", type: "image", position: { x: 466, y: 20 }, data: {} }], 20 + 270 + 40],
    ["a node in a group, where the group puts it", [other("group", 0, 1000, 900, 600), other("member", 466, -980, 100, 50, "group")], 70 + 40],
    ["a node beside the column and one far below it: the spot itself", [other("left", 0, 400, 400, 100), other("far", 466, 20 + 298 + 20, 100, 50)], 20],
  ])("%s", (_name, others, y) => {
    const source = video();
    expect(derivedPosition(source, "image", [source, ...others])).toEqual({ x: 466, y });
  });
});

async function openWorkflow(nodeData: Record<string, unknown> = {}) {
  const bus = new FakeStoreBus();
  bus.seedFile("parvel2-workflows.json", {
    index: [
      { id: WF, name: "工作流 1", createdAt: 1, updatedAt: 2 },
      { id: OTHER_WF, name: "工作流 2", createdAt: 1, updatedAt: 1 },
    ],
  });
  bus.seedFile(FILE, { data: { nodes: [{ ...videoNode, data: { ...videoNode.data, ...nodeData } }], edges: [] }, "video-manifest": [videoEntry] });
  bus.seedFile(`canvases/${OTHER_WF}/canvas.json`, { data: { nodes: [], edges: [] } });
  const bridge = bus.connect();
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  const canvas = await import("@/canvas");
  await canvas.openWorkflowInCanvas(WF);
  const tools = await import("./wiring/videoTools");
  const files = await import("./wiring/videoFiles");
  const store = canvas.canvasStore;
  return { bridge, canvas, tools, files, store, toasts: watchToasts() };
}

const times = (position: number, duration: number, loaded = Number.NaN) => ({ position, duration, loadDuration: () => Promise.resolve(loaded) });

function answerJobs(bridge: FakeBridge) {
  bridge.handle("extract_video_frame", (args) => saved("images", "i1", `${String(args.name)}.png`, "png"));
  bridge.handle("trim_video_segment", (args) => saved("videos", "v2", `${String(args.name)}.mp4`, "mp4"));
  bridge.handle("extract_video_audio", (args) => saved("audio", "a1", `${String(args.name)}.mp3`, "mp3"));
}

describe("video tools", () => {
  it.each<[string, (tools: Awaited<ReturnType<typeof openWorkflow>>["tools"]) => Promise<boolean>, string, Record<string, unknown>, string, string]>([
    ["尾帧 of 10 s", (t) => t.grabVideoFrame("v", "last", times(3, 10)), "extract_video_frame", { time: 9.9, name: "clip_尾帧_0-09" }, "image", "尾帧已保存为图片节点"],
    ["首帧", (t) => t.grabVideoFrame("v", "first", times(3, 10)), "extract_video_frame", { time: 0, name: "clip_首帧_0-00" }, "image", "首帧已保存为图片节点"],
    ["当前 at 65.5 s", (t) => t.grabVideoFrame("v", "current", times(65.5, 90)), "extract_video_frame", { time: 65.5, name: "clip_当前帧_1-05" }, "image", "当前帧已保存为图片节点"],
    ["trim 0:05-0:12", (t) => t.saveTrimmedSegment("v", { start: 5, end: 12 }), "trim_video_segment", { start: 5, end: 12, name: "clip_裁剪_0-05-0-12" }, "video", "裁剪片段已保存为新节点"],
    ["sound track", (t) => t.extractSoundTrack("v"), "extract_video_audio", { name: "clip_音频" }, "audio", "音频已提取为新节点"],
  ])("%s: stored under its name, a linked node 40 px right of the video", async (_name, run, command, args, kind, toast) => {
    const { bridge, canvas, tools, store, toasts } = await openWorkflow();
    answerJobs(bridge);
    const steps = store.getState().pastStates.length;

    expect(await run(tools)).toBe(true);

    const call = bridge.callsOf(command);
    expect(call).toHaveLength(1);
    expect(call[0]).toMatchObject({ workflowId: WF, videoPath: "/d/videos/v1.mp4", ...args });
    if ("time" in args) expect(call[0]!.time).toBeCloseTo(args.time as number, 9);
    const { nodes, edges } = store.getState();
    const made = nodes[1]!;
    const file = canvas.pageMediaRegisters[kind as "image"].getManifest(WF).find((entry) => entry.md5 !== "v1")!;
    expect(made).toMatchObject({ type: kind, position: { x: 100 + 416 + 40, y: 50 }, data: { [kind]: { md5: file.md5, ext: file.ext }, prompt: "海边", label: args.name } });
    expect(edges).toEqual([{ id: expect.stringMatching(new RegExp(`^e-v-${made.id}-[0-9a-f]{13}$`)), source: "v", target: made.id, type: "animated" }]);
    expect(store.getState().pastStates.length).toBe(steps + 2);
    expect(toasts().map((t) => [t.type, t.title])).toEqual([["success", toast]]);
  });

  it.each<[string, (tools: Awaited<ReturnType<typeof openWorkflow>>["tools"]) => Promise<boolean>, { width: number; height: number }]>([
    ["frames", (t) => t.grabVideoFrame("v", "first", times(0, 10)), { width: 480, height: 853 }],
    ["segments", (t) => t.saveTrimmedSegment("v", { start: 1, end: 3 }), { width: 315, height: 560 }],
  ])("%s of an upright video are sized as they will be drawn before their files load, so the second goes below the first", async (_name, run, size) => {
    const { bridge, tools, store } = await openWorkflow({ width: 315, height: 560 });
    answerJobs(bridge);
    expect(await run(tools)).toBe(true);
    expect(await run(tools)).toBe(true);
    const [, first, second] = store.getState().nodes;
    expect(first).toMatchObject({ position: { x: 100 + 315 + 40, y: 50 }, data: size });
    expect(second).toMatchObject({ position: { x: 100 + 315 + 40, y: 50 + size.height + 40 }, data: size });
  });

  it.each<[string, Record<string, unknown>, boolean, string]>([
    ["no workflow open", {}, false, "未在画布上下文中，无法截屏"],
    ["no stored video", { video: null }, true, "视频文件不存在"],
  ])("refuses with %s and calls nothing", async (_name, data, workflowOpen, message) => {
    const { bridge, tools, store, toasts } = await openWorkflow(data);
    if (!workflowOpen) store.setState({ workflowId: "" });
    expect(await tools.grabVideoFrame("v", "first", times(0, 10))).toBe(false);
    expect(bridge.callsOf("extract_video_frame")).toEqual([]);
    expect(toasts().map((t) => [t.title, t.duration])).toEqual([[message, Infinity]]);
  });

  it.each<[string, TrimRange, string]>([
    ["a 0.15 s segment", { start: 5, end: 5.15 }, "裁剪片段太短（至少 0.2 秒）"],
    ["an end before the start", { start: 6, end: 5 }, "结束时间必须大于开始时间"],
  ])("refuses %s with a toast that closes by itself and no call", async (_name, range, message) => {
    const { bridge, tools, store, toasts } = await openWorkflow();
    answerJobs(bridge);
    expect(await tools.saveTrimmedSegment("v", range)).toBe(false);
    expect(bridge.callsOf("trim_video_segment")).toEqual([]);
    expect(store.getState().nodes).toHaveLength(1);
    expect(toasts().map((t) => [t.title, t.duration])).toEqual([[message, undefined]]);
  });

  const CUT_SHORT = "ffmpeg 抽音轨失败: [mov,mp4,m4a,3gp,3g2,mj2 @ 0x55af59895940] moov atom not found\n/home/u/.local/share/com.norvane.parvel2/canvases/wf/videos/v1.mp4: Invalid data found when processing input\n";
  it.each<[string, string, string]>([
    ["why, in a few words, for a file ffmpeg cannot read", CUT_SHORT, "提取音频失败：视频文件已损坏或格式无法识别"],
    ["why, for a file that is gone", "视频文件不存在: /home/u/videos/v1.mp4", "提取音频失败：视频文件不存在"],
    ["why, for a video without sound", "ffmpeg 抽音轨失败: 视频没有音轨", "提取音频失败：视频没有音轨"],
    ["the core's lead-in without ffmpeg's output", "ffmpeg 抽音轨失败: Conversion failed!\n", "提取音频失败：ffmpeg 抽音轨失败"],
    ["the core's message when it is short", "ffmpeg 未输出任何音频数据", "提取音频失败：ffmpeg 未输出任何音频数据"],
    ["the fallback alone for a long unknown text", "x".repeat(500), "提取音频失败"],
    ["the fallback for an empty failure", "", "提取音频失败"],
  ])("a failed job shows %s, logs the whole text and leaves the canvas unchanged", async (_name, failure, shown) => {
    const { bridge, tools, store, toasts } = await openWorkflow();
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.fail("extract_video_audio", failure);
    const before = store.getState();
    expect(await tools.extractSoundTrack("v")).toBe(false);
    expect(store.getState().nodes).toBe(before.nodes);
    expect(store.getState().edges).toBe(before.edges);
    expect(toasts().map((t) => [t.type, t.title, t.duration])).toEqual([["error", shown, Infinity]]);
    expect(log.mock.calls.map((call) => call.join(" "))).toEqual(failure === "" ? [] : [`提取音频失败: ${failure}`]);
    log.mockRestore();
  });

  it("a tool ending after another workflow was shown keeps its file in its own workflow and adds no node", async () => {
    const { bridge, canvas, tools, store, toasts } = await openWorkflow();
    let release = () => {};
    bridge.handle("extract_video_frame", () => new Promise((resolve) => (release = () => resolve(saved("images", "i1", "clip_首帧_0-00.png", "png")))));
    const grab = tools.grabVideoFrame("v", "first", times(0, 10));
    await vi.waitFor(() => expect(bridge.callsOf("extract_video_frame")).toHaveLength(1));
    await canvas.openWorkflowInCanvas(OTHER_WF);
    release();

    expect(await grab).toBe(true);
    expect(store.getState()).toMatchObject({ workflowId: OTHER_WF, nodes: [], edges: [] });
    expect(canvas.pageMediaRegisters.image.getManifest(WF).map((entry) => entry.md5)).toEqual(["i1"]);
    expect(canvas.pageMediaRegisters.image.getManifest(OTHER_WF)).toEqual([]);
    expect(toasts().map((t) => [t.type, t.title])).toEqual([["info", tools.NOT_SHOWN_MESSAGE]]);
  });

  it.each<[string, number, Record<string, unknown> | null, string]>([
    ["loads the metadata when the duration is unknown", 10, { time: 9.9, name: "clip_尾帧_0-09" }, "尾帧已保存为图片节点"],
    ["refuses when the duration stays unknown", Number.NaN, null, "无法读取视频时长，未能截取尾帧"],
  ])("尾帧 %s", async (_name, loaded, args, toast) => {
    const { bridge, tools, toasts } = await openWorkflow();
    answerJobs(bridge);
    await tools.grabVideoFrame("v", "last", times(0, Number.NaN, loaded));
    const calls = bridge.callsOf("extract_video_frame");
    if (args) expect(calls).toEqual([expect.objectContaining({ ...args, time: expect.closeTo(9.9, 9) })]);
    else expect(calls).toEqual([]);
    expect(toasts().map((t) => t.title)).toEqual([toast]);
  });
});

describe("video node menu files", () => {
  it.each<[string, Record<string, unknown>, string | null, string[], string]>([
    ["proposes the stored name and copies there", {}, "/home/u/out.mp4", ["clip.mp4"], "视频已下载"],
    ["a cancelled dialog shows nothing", {}, null, ["clip.mp4"], ""],
    ["without a stored file", { video: null }, null, [], "视频文件不存在"],
  ])("download %s", async (_name, data, chosen, proposed, toast) => {
    const { bridge, store, toasts } = await openWorkflow(data);
    const { downloadStoredMedia } = await import("../frame");
    bridge.answer("plugin:dialog|save", chosen).answer("copy_media_file", null);
    const ref = (store.getState().nodes[0]!.data.video as { md5: string; ext: string } | null) ?? null;
    await downloadStoredMedia("video", WF, ref, { missing: "视频文件不存在", done: "视频已下载" });
    expect(bridge.callsOf("plugin:dialog|save").map((args) => (args.options as { defaultPath: string }).defaultPath)).toEqual(proposed);
    expect(bridge.callsOf("copy_media_file")).toEqual(chosen ? [{ source: "/d/videos/v1.mp4", dest: chosen }] : []);
    expect(toasts().map((t) => t.title)).toEqual(toast ? [toast] : []);
  });

  it("a replaced video becomes the node's and the label stays", async () => {
    const { bridge, files, store } = await openWorkflow({ label: "开场" });
    bridge.answer("plugin:dialog|open", "/home/u/new.webm").answer("save_video", saved("videos", "v9", "new.webm", "webm"));
    expect(await files.uploadNodeVideo(WF, "v")).toBe(true);
    expect(store.getState().nodes[0]!.data).toMatchObject({ label: "开场", video: { md5: "v9", ext: "webm" } });
  });
});
