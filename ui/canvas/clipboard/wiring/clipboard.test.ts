// @vitest-environment happy-dom
import { FakeBridge } from "@/test/fakeBridge";
import { setBridgeTransport } from "@/native/bridge";
import { FakeCanvasFiles, node } from "../../testSupport";
import { createMediaRegisters, initRegisters } from "../../file/mediaRegisters";
import { nativeMediaCommands } from "../../wiring/mediaCommands";
import { createCanvasStore, type CanvasStore } from "../../store/canvasStore";
import type { CanvasNode } from "../../model/types";
import type { CanvasViewApi, ScreenPoint } from "../../view/viewApi";
import type { ClipboardContext } from "./context";
import { copyNodes, cutNodes } from "./copyCut";
import { paste } from "./paste";
import { selectOnly } from "../store/selectOnly";
import { inMemoryClipboardPayload, keepPayloadInMemory } from "./payloadMemory";

const DATA = "/home/u/.local/share/p2";
const SRC = "wf-100";
const DST = "wf-200";
const IMG = "a".repeat(32);
const IMG2 = "b".repeat(32);
const TXT = "c".repeat(32);
const stored = (wf: string, folder: string, md5: string, ext: string) => `${DATA}/canvases/${wf}/${folder}/${md5}.${ext}`;
const entry = (wf: string, folder: string, md5: string, ext: string, name: string) => ({
  md5,
  ext,
  path: stored(wf, folder, md5, ext),
  name,
  size: 5,
  refs: [],
  createdAt: 1,
});

let bridge: FakeBridge;
/** The clipboard's payload text as the native core would keep it. */
let clipboard: string | null;
/** The MD5s of stored files whose content is not what they are named after. */
let otherContent: Map<string, string>;

function fakeView(workflowId: string, pointer: ScreenPoint | null = { x: 110, y: 67 }) {
  return {
    workflowId,
    flushes: 0,
    screenToCanvas: (p: ScreenPoint) => ({ x: p.x - 100, y: p.y - 50 }),
    topLeftAtScreenPoint: () => ({ x: 0, y: 0 }),
    makeNode: () => {
      throw new Error("unused");
    },
    handleSidebarAddNode: () => {
      throw new Error("unused");
    },
    insertMediaNode: () => {
      throw new Error("unused");
    },
    lastPointer: () => pointer,
    canvasElement: () => null,
    async flushSave() {
      this.flushes++;
    },
  } satisfies CanvasViewApi & { flushes: number };
}

/** One window showing a workflow: its own store and registers, sharing the clipboard and the bridge. */
async function openWindow(workflowId: string, nodes: CanvasNode[] = [], snap = false) {
  const files = new FakeCanvasFiles()
    .open(SRC, {
      "image-manifest": [entry(SRC, "images", IMG, "png", "猫.png"), entry(SRC, "images", IMG2, "png", "狗.png")],
      "script-manifest": [entry(SRC, "scripts", TXT, "txt", "剧本.txt")],
    })
    .open(DST, {});
  const registers = createMediaRegisters({ files, commands: nativeMediaCommands });
  await initRegisters(registers, workflowId);
  const store: CanvasStore = createCanvasStore();
  store.getState().loadDocument({ nodes, edges: [] }, workflowId);
  const view = fakeView(workflowId);
  const ctx: ClipboardContext = {
    store,
    registers,
    commands: nativeMediaCommands,
    view: () => view,
    snapEnabled: () => snap,
    appDataDir: async () => DATA,
    async storedFileMd5(path) {
      return otherContent.get(path) ?? path.slice(path.lastIndexOf("/") + 1).split(".")[0]!;
    },
  };
  return { ctx, store, view, registers, files };
}

const select = (store: CanvasStore, ...ids: string[]) => selectOnly(store, ids);

const pastedNodes = (store: CanvasStore) => store.getState().nodes.filter((n) => n.selected);

beforeEach(() => {
  clipboard = null;
  otherContent = new Map();
  keepPayloadInMemory(null);
  bridge = new FakeBridge();
  setBridgeTransport(bridge.transport);
  bridge
    .handle("write_clipboard_payload", (args) => {
      clipboard = args.json as string;
      return null;
    })
    .handle("read_clipboard_payload", () => clipboard)
    .answer("read_clipboard_file_paths", [])
    .answer("read_clipboard_text", null);
});

afterEach(() => {
  setBridgeTransport(undefined);
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

const imageNode = (id: string, extra: Partial<CanvasNode> = {}, data: Record<string, unknown> = {}) =>
  node(id, "image", { image: { md5: IMG, ext: "png" }, images: [{ md5: IMG, ext: "png" }, { md5: IMG2, ext: "png" }], ...data }, extra);

describe("copy and paste between workflows", () => {
  it("stores only the main image of a pasted node into the other workflow and settles the node", async () => {
    const source = await openWindow(SRC, [imageNode("i", { position: { x: 40, y: 40 } })]);
    select(source.store, "i");
    await copyNodes(source.ctx);
    expect(bridge.callsOf("write_clipboard_payload")[0]).toMatchObject({
      imageFile: { path: stored(SRC, "images", IMG, "png"), name: "i" },
      payloadOnly: false,
      files: [],
    });

    const target = await openWindow(DST);
    bridge.answer("save_image", { md5: IMG, ext: "png", path: stored(DST, "images", IMG, "png"), name: "猫.png", size: 5 });
    await paste(target.ctx);
    const [pasted] = target.store.getState().nodes;
    expect(pasted).toMatchObject({ type: "image", position: { x: 10, y: 17 }, data: { __srcPath: stored(SRC, "images", IMG, "png"), __srcWf: SRC } });
    expect(target.store.getState().pastStates).toHaveLength(1);
    expect(target.view.flushes).toBe(1);

    await vi.waitFor(() => expect(target.store.getState().nodes[0]!.data.__srcPath).toBeUndefined());
    expect(bridge.callsOf("save_image")).toEqual([{ workflowId: DST, sourcePath: stored(SRC, "images", IMG, "png") }]);
    const settled = target.store.getState().nodes[0]!;
    expect(settled.data).toMatchObject({ image: { md5: IMG, ext: "png", size: 5 }, __srcWf: undefined });
    expect(target.registers.image.getPath(DST, IMG)).toBe(stored(DST, "images", IMG, "png"));
    expect(target.registers.image.getEntry(DST, IMG2)).toBeNull();
    expect(target.store.getState().pastStates).toHaveLength(1);
  });

  it("stores nothing and keeps no temporary keys when pasting into the same workflow", async () => {
    const window = await openWindow(SRC, [imageNode("i"), node("t", "text", { script: { md5: TXT, ext: "txt" } })]);
    select(window.store, "i", "t");
    await copyNodes(window.ctx);
    await paste(window.ctx);
    const pasted = pastedNodes(window.store);
    expect(pasted).toHaveLength(2);
    expect(pasted.every((n) => !("__srcPath" in n.data) && !("__srcWf" in n.data))).toBe(true);
    expect(bridge.calls.filter((c) => c.command.startsWith("save_"))).toEqual([]);
  });

  it.each([
    ["the storing fails", () => bridge.fail("save_image", "磁盘已满")],
    ["the stored file has another MD5", () => bridge.answer("save_image", { md5: "e".repeat(32), ext: "png", path: "/x", name: "x.png", size: 1 })],
  ])("leaves a pasted node showing its file as missing when %s", async (_case, prepare) => {
    const source = await openWindow(SRC, [imageNode("i")]);
    select(source.store, "i");
    await copyNodes(source.ctx);
    const target = await openWindow(DST);
    prepare();
    await paste(target.ctx);
    await vi.waitFor(() => expect(bridge.callsOf("save_image")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(target.store.getState().nodes[0]!.data).toMatchObject({ image: { md5: IMG }, __srcPath: stored(SRC, "images", IMG, "png") });
    expect(target.registers.image.getManifest(DST)).toEqual([]);
  });
});

describe("pasting a crafted payload", () => {
  const craftedImage = (srcPath: string, md5 = IMG) => ({
    version: 2,
    nodes: [{ id: "x", type: "image", relX: 0, relY: 0, data: { image: { md5, ext: "png" } }, parentId: null, srcPath, srcWf: SRC }],
    edges: [],
  });

  it.each([
    ["a file outside the data folder", craftedImage("/etc/passwd")],
    ["a climb out of the data folder", craftedImage(`${DATA}/canvases/wf-1/images/../../../../.ssh/${IMG}.png`)],
    ["another node's file", craftedImage(stored(SRC, "images", IMG2, "png"))],
    ["the file in the folder of another kind", craftedImage(stored(SRC, "videos", IMG, "png"))],
  ])("naming %s stores nothing and pastes the node without a source", async (_case, payload) => {
    const target = await openWindow(DST);
    clipboard = JSON.stringify(payload);
    await paste(target.ctx);
    const [pasted] = target.store.getState().nodes;
    expect(pasted!.data).toEqual({ image: { md5: (payload.nodes[0]!.data.image as { md5: string }).md5, ext: "png" } });
    expect(bridge.calls.filter((c) => c.command.startsWith("save_"))).toEqual([]);
  });

  it("copies nothing from a path whose content is not the node's file, and pastes the node showing it as missing", async () => {
    const target = await openWindow(DST);
    const path = stored("wf-5", "images", IMG, "png");
    otherContent.set(path, "e".repeat(32));
    clipboard = JSON.stringify(craftedImage(path));
    bridge.answer("save_image", { md5: "e".repeat(32), ext: "png", path: stored(DST, "images", "e".repeat(32), "png"), name: "n.png", size: 1 });
    await paste(target.ctx);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(bridge.callsOf("save_image")).toEqual([]);
    expect(target.store.getState().nodes[0]!.data).toMatchObject({ image: { md5: IMG }, __srcPath: path });
    expect(target.registers.image.getManifest(DST)).toEqual([]);
  });

  it("stores from a path that names the node's own file in the data folder", async () => {
    const target = await openWindow(DST);
    clipboard = JSON.stringify(craftedImage(stored("wf-5", "images", IMG, "png")));
    bridge.answer("save_image", { md5: IMG, ext: "png", path: "/p", name: "n.png", size: 1 });
    await paste(target.ctx);
    expect(bridge.callsOf("save_image")).toEqual([{ workflowId: DST, sourcePath: stored("wf-5", "images", IMG, "png") }]);
  });
});

describe("cutting", () => {
  it("takes a selected group's members along, keeps locked ones on the canvas, and pastes them as the group's members", async () => {
    const window = await openWindow(SRC, [
      node("g", "group", { childIds: ["a", "b"] }, { position: { x: 100, y: 100 }, width: 300, height: 200 }),
      node("a", "text", { content: "A" }, { parentId: "g", extent: "parent", position: { x: 10, y: 40 } }),
      node("b", "text", { content: "B", locked: true }, { parentId: "g", extent: "parent", position: { x: 150, y: 40 } }),
      node("free", "text"),
    ]);
    select(window.store, "g");
    await cutNodes(window.ctx);
    expect(window.store.getState().nodes.map((n) => n.id)).toEqual(["b", "free"]);
    expect(window.store.getState().pastStates).toHaveLength(1);
    expect(window.view.flushes).toBe(1);

    await paste(window.ctx);
    const [group, a, b] = pastedNodes(window.store);
    expect(group!.data.childIds).toEqual([a!.id, b!.id]);
    expect([a!.parentId, a!.position, b!.data.content]).toEqual([group!.id, { x: 10, y: 40 }, "B"]);
    expect(window.store.getState().selectionOrder).toEqual([group!.id, a!.id, b!.id]);
  });

  it("leaves behind whatever holds or lies beside a generating image", async () => {
    const window = await openWindow(SRC, [
      node("g", "group", { childIds: ["gen", "m"] }),
      node("gen", "image", { generating: true }, { parentId: "g" }),
      node("m", "text", {}, { parentId: "g" }),
      node("lone", "image", { generating: true }),
      node("ok", "text", { content: "x" }),
    ]);
    select(window.store, "g", "lone", "ok");
    await cutNodes(window.ctx);
    expect(window.store.getState().nodes.map((n) => n.id)).toEqual(["g", "gen", "m", "lone"]);
    expect(JSON.parse(clipboard!).nodes.map((n: { id: string }) => n.id)).toEqual(["ok"]);
  });
});

describe("copying", () => {
  it("copies a selected group without its members, which pastes as a group without members", async () => {
    const window = await openWindow(SRC, [
      node("g", "group", { childIds: ["a"] }, { position: { x: 100, y: 100 } }),
      node("a", "text", {}, { parentId: "g", position: { x: 10, y: 40 } }),
      node("outside", "text", {}, { position: { x: 300, y: 100 } }),
    ]);
    select(window.store, "g");
    await copyNodes(window.ctx);
    await paste(window.ctx);
    expect(pastedNodes(window.store).map((n) => [n.type, n.data.childIds])).toEqual([["group", []]]);

    // A member and a free node, their group left behind: both land without parent, as far apart as before.
    select(window.store, "a", "outside");
    await copyNodes(window.ctx);
    await paste(window.ctx);
    expect(pastedNodes(window.store).map((n) => [n.parentId, n.position])).toEqual([
      [undefined, { x: 10, y: 57 }],
      [undefined, { x: 200, y: 17 }],
    ]);
  });

  it("leaves a text selected in an input to the system, and takes the key press over otherwise", async () => {
    const window = await openWindow(SRC, [node("t", "text", { content: "x" })]);
    select(window.store, "t");
    const input = document.createElement("input");
    input.value = "selected words";
    document.body.append(input);
    input.focus();
    input.setSelectionRange(0, 8);
    const keyPresses = [new KeyboardEvent("keydown", { cancelable: true }), new KeyboardEvent("keydown", { cancelable: true })];
    await copyNodes(window.ctx, keyPresses[0]);
    await cutNodes(window.ctx, keyPresses[1]);
    expect(bridge.callsOf("write_clipboard_payload")).toEqual([]);
    expect(window.store.getState().nodes).toHaveLength(1);
    expect(keyPresses.map((press) => press.defaultPrevented)).toEqual([false, false]);

    // Without a selected text the web view's own copy would replace the payload on the clipboard.
    input.setSelectionRange(3, 3);
    await copyNodes(window.ctx, keyPresses[0]);
    await cutNodes(window.ctx, keyPresses[1]);
    expect(keyPresses.map((press) => press.defaultPrevented)).toEqual([true, true]);
    expect(bridge.callsOf("write_clipboard_payload")).toHaveLength(2);
  });

  it("keeps the payload for pasting in the page when the clipboard cannot be written or read", async () => {
    const window = await openWindow(SRC, [node("t", "text", { content: "x" })]);
    select(window.store, "t");
    bridge.fail("write_clipboard_payload", "打开剪贴板失败").fail("read_clipboard_payload", "打开剪贴板失败");
    await copyNodes(window.ctx);
    expect(JSON.parse(inMemoryClipboardPayload()!).nodes[0].id).toBe("t");
    await paste(window.ctx);
    expect(pastedNodes(window.store).map((n) => n.data.content)).toEqual(["x"]);
  });
});

describe("pasting text", () => {
  it("makes a text node of the whole text at the pointer on the grid, as the only selected node", async () => {
    const window = await openWindow(SRC, [node("t", "text")], true);
    select(window.store, "t");
    // The clipboard names no payload now: something else was copied after the kept one.
    keepPayloadInMemory(JSON.stringify({ version: 2, nodes: [{ id: "k", type: "text", relX: 0, relY: 0, data: {} }], edges: [] }));
    bridge.answer("read_clipboard_text", "  /a/one.png\n/a/two.png\n");
    await paste(window.ctx);
    const pasted = pastedNodes(window.store);
    expect(pasted).toEqual([
      { id: expect.stringMatching(/^text-[0-9a-f]{13}$/), type: "text", position: { x: 15, y: 15 }, selected: true, data: { content: "  /a/one.png\n/a/two.png\n", width: 437, height: 169, label: "Text 2" } },
    ]);
    expect(window.store.getState().selectionOrder).toEqual([pasted[0]!.id]);
    expect(window.store.getState().pastStates).toHaveLength(1);
    expect(window.view.flushes).toBe(1);
  });

  it("pastes another program's text that the clipboard answered for the payload format, not the nodes copied before", async () => {
    const window = await openWindow(SRC, [node("t", "text", { content: "旧节点" })]);
    select(window.store, "t");
    await copyNodes(window.ctx);
    // An owner that answers every format with its one text, as xclip does.
    clipboard = "别的程序的文字";
    bridge.answer("read_clipboard_text", "别的程序的文字");
    await paste(window.ctx);
    expect(pastedNodes(window.store).map((n) => n.data.content)).toEqual(["别的程序的文字"]);
  });

  it.each([
    ["a blank text", "  \n ", ["/a/x.png"]],
    ["paths of media files that the clipboard also holds as files", "/a/x.png\n\n C:\\b\\y.MP4 ", ["/a/x.png"]],
  ])("pastes nothing for %s", async (_case, text, files) => {
    const window = await openWindow(SRC);
    bridge.answer("read_clipboard_text", text);
    bridge.answer("read_clipboard_file_paths", files);
    await paste(window.ctx);
    expect(window.store.getState().nodes).toEqual([]);
  });

  it("pastes a text when one of its lines is no media path, and when the clipboard cannot be read nothing", async () => {
    const window = await openWindow(SRC);
    bridge.answer("read_clipboard_file_paths", ["/a/x.png"]);
    bridge.answer("read_clipboard_text", "/a/x.png\nnotes");
    await paste(window.ctx);
    bridge.fail("read_clipboard_text", "剪贴板读取任务失败: stopped");
    await paste(window.ctx);
    expect(window.store.getState().nodes.map((n) => n.data.content)).toEqual(["/a/x.png\nnotes"]);
  });
});
