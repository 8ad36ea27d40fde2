import { endlessBody } from "../test/fakeBackend";
import { FakeBridge } from "../test/fakeBridge";
import { setBridgeTransport } from "./bridge";
import {
  assetUrl,
  closeFullscreenVideo,
  deleteMediaFile,
  downloadStoredFile,
  ensureImageThumbnailUrl,
  extractVideoAudio,
  extractVideoFrame,
  getFullscreenVideo,
  httpProbe,
  openFullscreenWindow,
  pickCanvasUploadFiles,
  pickMediaFile,
  readAudioWaveform,
  readClipboardFilePaths,
  readClipboardText,
  readScriptFile,
  storeMediaBytes,
  storeMediaFromPath,
  storeMediaFromUrl,
  trimVideoSegment,
  writeAudioWaveform,
} from "./index";
import { mediaKindOfPath } from "@/nodes/kinds";

const saved = { md5: "0".repeat(32), ext: "png", path: "/data/a.png", name: "a.png", size: 3 };
const waveform = { md5: "1".repeat(32), duration: 2, sampleRate: 44100, peaks: [0.5, null] };

let bridge: FakeBridge;

function desktop(label = "main"): FakeBridge {
  bridge = new FakeBridge(label);
  setBridgeTransport(bridge.transport);
  return bridge;
}

afterEach(() => {
  setBridgeTransport(undefined);
  vi.unstubAllGlobals();
});

describe("media kinds", () => {
  it.each([
    ["/clips/Holiday.MOV", "video"],
    ["notes.TXT", "script"],
    ["scan.JpEg", "image"],
    ["song.opus", "audio"],
    ["README", null],
    ["archive.zip", null],
    ["/dir.png/file", null],
  ])("%s is of kind %s", (path, kind) => {
    expect(mediaKindOfPath(path)).toBe(kind);
  });
});

describe("outside the desktop application", () => {
  beforeEach(() => setBridgeTransport(null));

  it.each([
    ["upload", () => storeMediaFromPath("image", "wf-1234", "/a.png"), "图片上传仅支持桌面版"],
    ["save from URL", () => storeMediaFromUrl("video", "wf-1234", "http://x/v.mp4"), "视频保存仅支持桌面版"],
    ["script from URL", () => storeMediaFromUrl("script", "wf-1234", "http://x/a.txt"), "文本保存仅支持桌面版"],
    ["save bytes", () => storeMediaBytes("audio", "wf-1234", new Uint8Array([1])), "音频保存仅支持桌面版"],
    ["trim", () => trimVideoSegment("wf-1234", "/v.mp4", 0, 1), "视频裁剪仅支持桌面版"],
    ["frame", () => extractVideoFrame("wf-1234", "/v.mp4", 1), "视频抽帧仅支持桌面版"],
    ["audio track", () => extractVideoAudio("wf-1234", "/v.mp4"), "音频提取仅支持桌面版"],
    ["waveform", () => writeAudioWaveform("wf-1234", waveform, () => true), "音波解析仅支持桌面版"],
    ["download", () => downloadStoredFile("video", "/v.mp4", "v.mp4"), "视频下载仅支持桌面版"],
    ["file dialog", () => pickMediaFile("image"), "图片上传仅支持桌面版"],
  ])("%s fails with the desktop message", async (_name, run, message) => {
    await expect(run()).rejects.toBe(message);
  });

  it("answers the empty defaults where the page can do without", async () => {
    await expect(ensureImageThumbnailUrl("wf-1234", "a".repeat(32), "png")).resolves.toBeNull();
    await expect(readAudioWaveform("wf-1234", "a".repeat(32))).resolves.toBeNull();
    await expect(readClipboardFilePaths()).resolves.toEqual([]);
    await expect(deleteMediaFile("image", "wf-1234", "a".repeat(32), "png")).resolves.toBeUndefined();
    expect(assetUrl("/data/a b.png")).toBe("/data/a b.png");
  });

  it("sends an HTTP probe itself and answers the same record", async () => {
    const fetchStub = vi.fn(async () => new Response("pong", { status: 201 }));
    vi.stubGlobal("fetch", fetchStub);
    const answer = await httpProbe({ url: "https://x/ping", method: " post ", headers: [{ name: "A", value: "1" }, { name: " ", value: "2" }] });
    expect(answer).toEqual({ status: 201, ok: true, body: "pong", truncated: null });
    const init = (fetchStub.mock.calls[0] as unknown as [string, RequestInit])[1];
    expect(init.method).toBe("POST");
    const headers = init.headers as Headers;
    expect([...headers.keys()]).toHaveLength(1);
    expect(headers.get("a")).toBe("1");
  });

  it("reads a probe's answer that never ends no further than the core's limit, and answers its start as cut", async () => {
    const { stream, seen } = endlessBody();
    vi.stubGlobal("fetch", vi.fn(async () => new Response(stream, { status: 200 })));
    const answer = await httpProbe({ url: "https://x/ping", method: "GET", headers: [] });
    expect(answer.body).toHaveLength(2 * 1024 * 1024);
    expect(answer.body.startsWith('{"text":"aaa')).toBe(true);
    expect(answer.truncated).toEqual({ reason: "limit" });
    expect(seen.cancelled).toBe(true);
  });
});

describe("checks before a command is sent", () => {
  beforeEach(() => desktop());

  it.each([
    ["upload", () => storeMediaFromPath("image", "", "/a.png"), "图片上传缺少 workflowId"],
    ["save from URL", () => storeMediaFromUrl("audio", "", "http://x/a.mp3"), "音频保存缺少 workflowId"],
    ["save bytes", () => storeMediaBytes("script", "", new Uint8Array([1])), "文本保存缺少 workflowId"],
    ["trim", () => trimVideoSegment("", "/v.mp4", 0, 1), "视频裁剪缺少 workflowId"],
    ["frame", () => extractVideoFrame("", "/v.mp4", 1), "视频抽帧缺少 workflowId"],
    ["audio track", () => extractVideoAudio("", "/v.mp4"), "音频提取缺少 workflowId"],
    ["waveform", () => writeAudioWaveform("", waveform, () => true), "音波解析缺少 workflowId"],
    ["waveform of audio the workflow does not hold", () => writeAudioWaveform("wf-1234", waveform, () => false), "找不到音频文件"],
    ["script without a manifest entry", () => readScriptFile(null), "文本文件不存在"],
    ["script from URL", () => storeMediaFromUrl("script", "", "http://x/a.txt"), "文本不支持从 URL 保存"],
  ])("%s is refused with its message and sends nothing", async (_name, run, message) => {
    await expect(run()).rejects.toBe(message);
    expect(bridge.calls).toEqual([]);
  });

  it("deletes a script with its own command, which deletes nothing derived", async () => {
    bridge.answer("delete_script_file", null);
    await deleteMediaFile("script", "wf-1234", "a".repeat(32), "txt");
    expect(bridge.calls).toEqual([{ command: "delete_script_file", args: { workflowId: "wf-1234", md5: "a".repeat(32), ext: "txt" } }]);
  });
});

describe("storing media", () => {
  beforeEach(() => desktop());

  it.each([
    ["image", "save_image_from_url", { ext: "png", name: "" }],
    ["video", "save_video_from_url", { ext: "mp4", name: "视频" }],
    ["audio", "save_audio_from_url", { ext: "mp3", name: "音频" }],
  ] as const)("%s from a URL fills in its defaults", async (kind, command, defaults) => {
    bridge.answer(command, saved);
    await expect(storeMediaFromUrl(kind, "wf-1234", "http://x/y")).resolves.toEqual(saved);
    expect(bridge.callsOf(command)).toEqual([{ workflowId: "wf-1234", url: "http://x/y", ...defaults }]);
  });

  it("passes the bytes through as the same typed array", async () => {
    bridge.answer("save_script_bytes", saved);
    const bytes = new TextEncoder().encode("你好");
    await storeMediaBytes("script", "wf-1234", bytes, "md", "笔记");
    const args = bridge.callsOf("save_script_bytes")[0]!;
    expect(args.bytes).toBe(bytes);
    expect(args).toMatchObject({ workflowId: "wf-1234", ext: "md", name: "笔记" });
  });

  it("passes a command's error text to the caller", async () => {
    bridge.fail("save_image", "图片数据为空");
    await expect(storeMediaFromPath("image", "wf-1234", "/a.png")).rejects.toBe("图片数据为空");
  });

  it("turns thumbnail paths into asset URLs and failures into null", async () => {
    bridge.answer("ensure_image_thumbnail", "/home/u/.local/share/com.norvane.parvel2/canvases/wf-1234/thumbs/a b.png");
    await expect(ensureImageThumbnailUrl("wf-1234", "a".repeat(32), "png")).resolves.toBe(
      "asset://localhost/%2Fhome%2Fu%2F.local%2Fshare%2Fcom.norvane.parvel2%2Fcanvases%2Fwf-1234%2Fthumbs%2Fa%20b.png",
    );
    bridge.fail("ensure_image_thumbnail", "解码失败");
    await expect(ensureImageThumbnailUrl("wf-1234", "a".repeat(32), "png")).resolves.toBeNull();
  });
});

describe("file dialogs and downloads", () => {
  beforeEach(() => desktop());

  it("picks one file of a kind with a frozen options object", async () => {
    bridge.answer("plugin:dialog|open", "/home/u/clip.mov");
    await expect(pickMediaFile("video")).resolves.toBe("/home/u/clip.mov");
    const { options } = bridge.callsOf("plugin:dialog|open")[0] as { options: object };
    expect(Object.isFrozen(options)).toBe(true);
    expect(options).toEqual({
      multiple: false,
      title: "选择视频",
      filters: [{ name: "视频", extensions: ["mp4", "webm", "mov", "mkv", "avi", "m4v"] }],
    });
  });

  it.each([null, ["/a.png"], 3])("treats %j from a single-file dialog as cancelled", async (answer) => {
    bridge.answer("plugin:dialog|open", answer);
    await expect(pickMediaFile("image")).resolves.toBeNull();
  });

  it("offers every known extension for canvas uploads, scripts first", async () => {
    bridge.answer("plugin:dialog|open", "/a.txt");
    await expect(pickCanvasUploadFiles()).resolves.toEqual(["/a.txt"]);
    const { options } = bridge.callsOf("plugin:dialog|open")[0] as { options: { filters: { name: string; extensions: string[] }[] } };
    expect(options.filters[0]!.name).toBe("文件");
    expect(options.filters[0]!.extensions.slice(0, 4)).toEqual(["txt", "md", "json", "png"]);
    expect(options.filters[0]!.extensions).toHaveLength(24);
  });

  it("copies nothing when the save dialog is cancelled", async () => {
    bridge.answer("plugin:dialog|save", null);
    await expect(downloadStoredFile("image", "/data/a.png", "猫.png")).resolves.toBe(false);
    expect(bridge.callsOf("plugin:dialog|save")).toEqual([{ options: { defaultPath: "猫.png" } }]);
    expect(bridge.callsOf("copy_media_file")).toEqual([]);
  });

  it("copies the stored file to the chosen path", async () => {
    bridge.answer("plugin:dialog|save", "/home/u/猫.png").answer("copy_media_file", null);
    await expect(downloadStoredFile("image", "/data/a.png", "猫.png")).resolves.toBe(true);
    expect(bridge.callsOf("copy_media_file")).toEqual([{ source: "/data/a.png", dest: "/home/u/猫.png" }]);
  });
});

describe("windows and clipboard", () => {
  it("names this window as the owner of a fullscreen session", async () => {
    desktop("wf-wf-1700000000000").answer("open_fullscreen_window", null);
    await openFullscreenWindow("asset://localhost/v", 12.5, true);
    expect(bridge.callsOf("open_fullscreen_window")).toEqual([
      { url: "asset://localhost/v", startTime: 12.5, autoplay: true, ownerLabel: "wf-wf-1700000000000" },
    ]);
  });

  it("explains a missing or unreadable fullscreen session", async () => {
    desktop("fullscreen-window").answer("get_fullscreen_video", null);
    await expect(getFullscreenVideo()).rejects.toBe("未收到视频数据(不是从主窗口发起的全屏)");
    bridge.fail("get_fullscreen_video", "boom");
    await expect(getFullscreenVideo()).rejects.toBe("读取视频数据失败:boom");
  });

  it("falls back to closing the player window", async () => {
    desktop("fullscreen-window").fail("close_fullscreen_video", "x").answer("close_fullscreen_window", "absent");
    await closeFullscreenVideo({ currentTime: 3, playing: false });
    expect(bridge.calls.map((c) => c.command)).toEqual(["close_fullscreen_video", "close_fullscreen_window"]);
    bridge.fail("close_fullscreen_window", "gone");
    await expect(closeFullscreenVideo()).rejects.toBe("关闭失败:gone");
  });

  it("answers an empty list when reading clipboard paths fails", async () => {
    desktop().fail("read_clipboard_file_paths", "剪贴板被占用");
    await expect(readClipboardFilePaths()).resolves.toEqual([]);
  });

  it("reads the clipboard's text natively, and counts none read as none", async () => {
    const pageReading = vi.fn(async () => "page");
    vi.stubGlobal("navigator", { clipboard: { readText: pageReading } });
    desktop().answer("read_clipboard_text", "文字");
    await expect(readClipboardText()).resolves.toBe("文字");
    bridge.answer("read_clipboard_text", null);
    await expect(readClipboardText()).resolves.toBe("");
    bridge.fail("read_clipboard_text", "剪贴板读取任务失败: stopped");
    await expect(readClipboardText()).resolves.toBe("");
    expect(pageReading).not.toHaveBeenCalled();

    setBridgeTransport(null);
    await expect(readClipboardText()).resolves.toBe("page");
  });
});
