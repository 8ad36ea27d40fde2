// @vitest-environment happy-dom
import { toast } from "sonner";
import { FakeStoreBus } from "../../test/fakeStoreBus";
import { loadStoresPage } from "../../test/loadPage";
import { watchToasts } from "../../test/toasts";

const WF = "wf-1700000000000";
const INDEX = "parvel2-workflows.json";
const FILE = `canvases/${WF}/canvas.json`;
const imageEntry = { md5: "aa", ext: "png", path: "/d/aa.png", name: "aa.png", size: 4, refs: [], createdAt: 1 };
const savedVideo = { md5: "vv", ext: "mp4", path: "/d/vv.mp4", name: "clip.mp4", size: 9 };
const imageNode = {
  id: "i",
  type: "image",
  position: { x: 1, y: 2 },
  data: { label: "Image", image: { md5: "aa", ext: "png" }, width: 480, height: 270 },
  selected: true,
};

let bus: FakeStoreBus;

/** One application page: its stores open, and the canvas wiring loaded into the same module set. */
async function openPage() {
  const bridge = bus.connect();
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  const wiring = await import("./index");
  wiring.setWorkflowIndexSaves(await import("@/workflows"));
  const { canvasStore } = await import("../store/canvasStore");
  return { bridge, stores, wiring, canvasStore };
}

beforeEach(() => {
  bus = new FakeStoreBus();
  bus.seedFile(INDEX, { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
  bus.seedFile(FILE, { data: { nodes: [imageNode], edges: [] }, "image-manifest": [imageEntry] });
  vi.useFakeTimers({ now: 10_000 });
});

afterEach(() => vi.useRealTimers());

describe("the page's canvas on its stores", () => {
  it("writes an opened workflow's change back in the saved form, with its index entry", async () => {
    const { stores, wiring, canvasStore } = await openPage();
    wiring.startPageAutosave();
    await wiring.openWorkflowInCanvas(WF);
    expect(canvasStore.getState()).toMatchObject({ workflowId: WF, nodes: [{ id: "i" }] });
    expect(wiring.pageMediaRegisters.image.getPath(WF, "aa")).toBe("/d/aa.png");

    await vi.advanceTimersByTimeAsync(500);
    canvasStore.getState().setDataUntracked("i", { generating: true });
    await vi.advanceTimersByTimeAsync(800);
    expect(bus.savedValue(FILE, "data")).toEqual({
      nodes: [{ id: "i", type: "image", position: { x: 1, y: 2 }, data: { label: "Image", image: { md5: "aa", ext: "png" }, width: 480, height: 270 } }],
      edges: [],
    });

    await stores.flushStores();
    const [saved] = bus.savedValue(INDEX, "index") as Record<string, unknown>[];
    expect(saved).toMatchObject({
      updatedAt: 11_300,
      stats: { nodes: 1, edges: 0, images: 1, videos: 0, audios: 0, cv: 1, at: 11_300 },
      cover: { path: "/d/aa.png", md5: "aa", ext: "png", name: "aa.png", kind: "image" },
    });
  });

  it("stores media through the native commands into the kept canvas file's manifest", async () => {
    const { bridge, stores, wiring } = await openPage();
    bridge.answer("plugin:dialog|open", "/home/u/clip.mp4").answer("save_video", savedVideo).answer("delete_media_file", null);
    await stores.loadCanvasFile(WF);
    const video = wiring.pageMediaRegisters.video;

    await expect(video.upload(WF)).resolves.toEqual({ md5: "vv", ext: "mp4", size: 9 });
    expect(bridge.callsOf("save_video")).toEqual([{ workflowId: WF, sourcePath: "/home/u/clip.mp4" }]);
    expect(bus.savedValue(FILE, "video-manifest")).toEqual([{ ...savedVideo, refs: [], createdAt: 10_000 }]);
    expect(video.getUrl(WF, "vv")).toBe(`asset://localhost/${encodeURIComponent("/d/vv.mp4")}`);

    await video.removeEntry(WF, "vv");
    expect(bridge.callsOf("delete_media_file")).toEqual([{ workflowId: WF, kind: "video", md5: "vv", ext: "mp4" }]);
    expect(bus.savedValue(FILE, "video-manifest")).toEqual([]);
  });

  it("touches no canvas file whose handle the page does not keep", async () => {
    const { wiring } = await openPage();
    const access = wiring.keptCanvasFileAccess;
    await expect(access.readKeys(WF, ["image-manifest"])).rejects.toContain(WF);
    await expect(access.writeKeys(WF, { "image-manifest": [] })).rejects.toContain(WF);
    expect(bus.savedValue(FILE, "image-manifest")).toEqual([imageEntry]);
  });

  it("saves the pending change at once when asked and reports a file that cannot be saved", async () => {
    const { wiring, canvasStore } = await openPage();
    const autosave = wiring.startPageAutosave();
    expect(wiring.pageAutosave()).toBe(autosave);
    await wiring.openWorkflowInCanvas(WF);
    canvasStore.getState().updateNode("i", { position: { x: 5, y: 5 } });
    await autosave.flushSaveAsync();
    expect(bus.savedValue(FILE, "data")).toMatchObject({ nodes: [{ position: { x: 5, y: 5 } }] });

    canvasStore.getState().updateNode("i", { position: { x: 6, y: 6 } });
    bus.setFailing(FILE, "save");
    await expect(autosave.flushSaveAsync()).rejects.toContain("save");
  });

  it("writes nothing of a canvas whose file could not be opened, warns, and shows the file once it opens", async () => {
    const cover = { path: "/d/aa.png", md5: "aa", ext: "png", name: "aa.png", kind: "image" };
    const stats = { nodes: 1, edges: 0, images: 1, videos: 0, audios: 0, preview: [], cv: 1, at: 1 };
    const indexEntry = { id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1, stats, cover };
    bus.seedFile(INDEX, { index: [indexEntry] });
    bus.setFailing(FILE, "load");
    const { stores, wiring, canvasStore } = await openPage();
    const autosave = wiring.startPageAutosave();
    await wiring.openWorkflowInCanvas(WF);
    expect(canvasStore.getState()).toMatchObject({ workflowId: WF, nodes: [] });
    expect(stores.isSaveFailing()).toBe(true);

    // Edits of the session stay in memory; neither the file nor the index entry hears of them.
    canvasStore.getState().addNode({ id: "new", type: "text", position: { x: 0, y: 0 }, data: { label: "新" } });
    await expect(autosave.flushSaveAsync()).rejects.toContain(WF);
    canvasStore.getState().updateNodeData("new", { label: "又改" });
    await vi.advanceTimersByTimeAsync(1000);
    await stores.flushStores();
    expect(bus.savedValue(INDEX, "index")).toEqual([indexEntry]);
    expect(bus.savedValue(FILE, "data")).toEqual({ nodes: [imageNode], edges: [] });

    // Still failing at the first retry; the second finds the file and shows what it holds.
    await vi.advanceTimersByTimeAsync(2000);
    expect(canvasStore.getState().nodes.map((n) => n.id)).toEqual(["new"]);
    bus.setFailing(FILE, "load", false);
    await vi.advanceTimersByTimeAsync(2000);
    expect(canvasStore.getState()).toMatchObject({ workflowId: WF, nodes: [{ id: "i" }], pastStates: [] });
    expect(stores.isSaveFailing()).toBe(false);

    await vi.advanceTimersByTimeAsync(800);
    await stores.flushStores();
    expect(bus.savedValue(FILE, "data")).toMatchObject({ nodes: [{ id: "i" }] });
    expect(bus.savedValue(INDEX, "index")).toMatchObject([{ id: WF, cover, stats: { images: 1, at: 14_800 }, updatedAt: 14_800 }]);
  });

  it("copies a file it had to repair before anything is written over it, says what was repaired, and keeps both nodes", async () => {
    const textNode = { id: "t", type: "text", position: { x: 9, y: 9 }, data: { label: "文本", content: "正文" } };
    const original = { data: { nodes: [imageNode, textNode] }, "image-manifest": [imageEntry] };
    bus.seedFile(FILE, original);
    const { bridge, stores, wiring, canvasStore } = await openPage();
    let copied: unknown;
    bridge.handle("back_up_canvas_file", () => {
      copied = bus.savedValue(FILE, "data");
      return "/data/canvases/wf/canvas.before-repair-20240301-142233.json";
    });
    const toasts = watchToasts();
    wiring.startPageAutosave();
    await wiring.openWorkflowInCanvas(WF);
    expect(canvasStore.getState().nodes.map((n) => n.id)).toEqual(["i", "t"]);
    expect(toasts()).toEqual([
      {
        type: "warning",
        title: "已修复项目「工作流 1」的画布文件：缺少连线列表",
        description: "原文件已另存为 /data/canvases/wf/canvas.before-repair-20240301-142233.json",
        duration: Infinity,
      },
    ]);

    await vi.advanceTimersByTimeAsync(800);
    await stores.flushStores();
    expect(bridge.callsOf("back_up_canvas_file")).toEqual([{ workflowId: WF }]);
    expect(copied).toEqual(original.data);
    const firstWrite = bridge.calls.findIndex((call) => call.command === "plugin:store|set" && call.args.key === "data");
    expect(bridge.calls.findIndex((call) => call.command === "back_up_canvas_file")).toBeLessThan(firstWrite);
    expect(bus.savedValue(FILE, "data")).toMatchObject({ nodes: [{ id: "i" }, { id: "t", data: { content: "正文" } }], edges: [] });

    // Loaded again, the file needs no repair: no second copy.
    await wiring.openWorkflowInCanvas(WF);
    expect(bridge.callsOf("back_up_canvas_file")).toHaveLength(1);
    expect(toast.getToasts().map((shown) => ("title" in shown ? shown.title : null))).toContain("已修复项目「工作流 1」的画布文件：缺少连线列表");

    // Another project shown: the message, which speaks of this one, goes.
    canvasStore.getState().loadDocument({ nodes: [], edges: [] }, "wf-2");
    expect(toast.getToasts().map((shown) => ("title" in shown ? shown.title : null))).not.toContain("已修复项目「工作流 1」的画布文件：缺少连线列表");
  });

  it("shows a repaired document but writes none of it when the file as it was could not be copied", async () => {
    const original = { data: { nodes: [imageNode, null], edges: [] }, "image-manifest": [imageEntry] };
    bus.seedFile(FILE, original);
    const { bridge, stores, wiring, canvasStore } = await openPage();
    bridge.fail("back_up_canvas_file", "备份画布文件失败: No space left on device (os error 28)");
    const toasts = watchToasts();
    const autosave = wiring.startPageAutosave();
    await wiring.openWorkflowInCanvas(WF);
    expect(canvasStore.getState().nodes.map((n) => n.id)).toEqual(["i"]);
    expect(toasts()).toMatchObject([
      {
        title: "已修复项目「工作流 1」的画布文件：丢弃 1 个无效节点",
        description: "原文件未能另存（备份画布文件失败: No space left on device (os error 28)），修复后的画布不会保存",
      },
    ]);

    canvasStore.getState().updateNode("i", { position: { x: 5, y: 5 } });
    await expect(autosave.flushSaveAsync()).rejects.toContain("修复后的画布不会写入");
    await vi.advanceTimersByTimeAsync(1000);
    await stores.flushStores();
    expect(bus.savedValue(FILE, "data")).toEqual(original.data);
  });

  it("refuses a script or a waveform whose MD5 the workflow does not hold, and sends the ones it does", async () => {
    const script = { md5: "ss", ext: "txt", path: "/d/ss.txt", name: "ss.txt", size: 6, refs: [], createdAt: 1 };
    const audio = { md5: "au", ext: "mp3", path: "/d/au.mp3", name: "au.mp3", size: 9, refs: [], createdAt: 1 };
    bus.seedFile(FILE, { data: { nodes: [], edges: [] }, "script-manifest": [script], "audio-manifest": [audio] });
    const { bridge, wiring } = await openPage();
    bridge.answer("read_text_file", "正文").answer("write_audio_waveform", null);
    await wiring.openWorkflowInCanvas(WF);
    const waveform = (md5: string) => ({ md5, duration: 1, sampleRate: 8000, peaks: [0.5] });

    await expect(wiring.readScriptText(WF, "ss")).resolves.toBe("正文");
    await expect(wiring.readScriptText(WF, "au")).rejects.toBe("文本文件不存在");
    await expect(wiring.writeStoredAudioWaveform(WF, waveform("au"))).resolves.toBeUndefined();
    await expect(wiring.writeStoredAudioWaveform(WF, waveform("ss"))).rejects.toBe("找不到音频文件");
    expect(bridge.callsOf("read_text_file")).toEqual([{ path: "/d/ss.txt" }]);
    expect(bridge.callsOf("write_audio_waveform")).toEqual([{ workflowId: WF, waveform: waveform("au") }]);
  });
});
