import { checkSizes, importItemOf, importItemsOf, importNodeOf, isClipboardPayloadFile } from "./importItems";

const MIB = 1024 * 1024;

describe("import items", () => {
  it.each([
    ["/home/u/Shots/a.b.MOV", { kind: "video", name: "a.b.MOV", label: "a.b" }],
    ["C:\\Users\\u\\剧本.TXT", { kind: "script", name: "剧本.TXT", label: "剧本" }],
    ["/tmp/.png", { kind: "image", name: ".png", label: "" }],
    ["/tmp/voice.opus", { kind: "audio", name: "voice.opus", label: "voice" }],
  ])("%s", (path, expected) => {
    expect(importItemOf(path)).toEqual({ path, ...expected });
  });

  it("skips paths without a kind", () => {
    expect(importItemsOf(["/tmp/report.docx", "/tmp/README", "/tmp/a.png"]).map((item) => item.name)).toEqual(["a.png"]);
  });

  it.each([
    ["/tmp/.png", "image", { label: "image.png", kind: "image", aspectRatio: "16:9", resolution: "2K", count: "1张", image: null }],
    ["/tmp/.mp4", "video", { label: "video.mp4", ratio: "16:9", duration: "15", video: null }],
    ["/tmp/.mp3", "audio", { label: "audio.mp3", audio: null }],
    ["/tmp/take 2.wav", "audio", { label: "take 2" }],
    ["/tmp/.md", "text", { kind: "script", label: "导入的剧本" }],
    ["/tmp/ep1.md", "text", { kind: "script", label: "ep1" }],
  ])("%s becomes a %s node", (path, type, data) => {
    const made = importNodeOf(importItemOf(path)!);
    expect(made.type).toBe(type);
    expect(made.data).toMatchObject(data);
  });

  it("media nodes start with every media field empty", () => {
    expect(importNodeOf(importItemOf("/a.png")!).data).toMatchObject({ image: null, video: null, audio: null });
  });
});

describe("size limits", () => {
  it("skips oversized images and scripts only, describing each in MiB", () => {
    const items = importItemsOf(["/d/big.png", "/d/film.mp4", "/d/notes.txt", "/d/huge.json", "/d/pic.jpg"]);
    const { accepted, oversized } = checkSizes(items, [21 * MIB, 2048 * MIB, 1024, 50 * MIB + 1, 20 * MIB]);
    expect(accepted.map((item) => item.name)).toEqual(["film.mp4", "notes.txt", "pic.jpg"]);
    expect(oversized).toEqual(["「big.png」超出 21.0 MB / 上限 20 MB", "「huge.json」超出 50.0 MB / 上限 50 MB"]);
  });

  it("rounds the size to one decimal and counts a missing size as 0", () => {
    const items = importItemsOf(["/d/a.png", "/d/b.png"]);
    expect(checkSizes(items, [25.34 * MIB]).oversized).toEqual(["「a.png」超出 25.3 MB / 上限 20 MB"]);
  });
});

describe("the clipboard payload file", () => {
  it.each([
    ["/home/u/.local/share/app/clipboard/clipboard-nodes.json", true],
    ["C:\\Data\\CLIPBOARD\\Clipboard-Nodes.JSON", true],
    ["/home/u/clipboard-nodes.json", false],
    ["/home/u/clipboard/other.json", false],
  ])("%s: %s", (path, expected) => {
    expect(isClipboardPayloadFile(path)).toBe(expected);
  });
});
