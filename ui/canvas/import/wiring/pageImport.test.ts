import SparkMD5 from "spark-md5";
import { setBridgeTransport, type EventHandler } from "@/native/bridge";
import { FakeStoreBus, loadStoresPage } from "@/test";
import { fakeView } from "../testSupport";
import { pagePendingMedia } from "../store/pendingMedia";
import { startMediaImport } from "./pageImport";

describe("the page's media import while a canvas view shows", () => {
  const listeners = new Map<string, EventHandler>();
  beforeEach(() => {
    setBridgeTransport({
      label: "wf-1",
      invoke: async () => null,
      listen(event, handler) {
        listeners.set(event, handler);
        return () => listeners.delete(event);
      },
    });
  });
  afterEach(() => setBridgeTransport(undefined));

  it("hears drops until the view goes, which empties the pending registry and releases its addresses", () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    const stop = startMediaImport();
    expect(listeners.has("window://drag-drop")).toBe(true);
    pagePendingMedia.set("image-1", { url: "blob:pasted", status: "saving", startedAt: 1 });

    stop();
    expect(listeners.has("window://drag-drop")).toBe(false);
    expect(pagePendingMedia.get("image-1")).toBeNull();
    expect(revoke).toHaveBeenCalledWith("blob:pasted");
    revoke.mockRestore();
  });
});

describe("pasting media whose copied file the clipboard names", () => {
  const WF = "wf-1700000000000";
  const COPIED = "/home/u/Pictures/shot.png";
  const PASTED = new Uint8Array([137, 80, 78, 71, 1, 2, 3]);
  const md5 = (bytes: Uint8Array) => SparkMD5.ArrayBuffer.hash(new Uint8Array(bytes).buffer);

  /**
   * The page of one workflow window, over a native side that keeps the files on disk and the
   * names in the workflow's images folder.
   */
  async function openPage(onDisk: Uint8Array) {
    const bus = new FakeStoreBus();
    bus.seedFile("parvel2-workflows.json", { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
    bus.seedFile(`canvases/${WF}/canvas.json`, { data: { nodes: [], edges: [] } });
    const bridge = bus.connect();
    const stores = await loadStoresPage(bridge);
    await stores.initStores();
    const canvas = await import("@/canvas");
    await canvas.openWorkflowInCanvas(WF);
    const { publishCanvasView } = await import("../../view/viewApi");
    const { startMediaImport: start } = await import("./pageImport");
    publishCanvasView(fakeView(canvas.canvasStore, WF, { x: 300, y: 200 }));

    const images = new Set<string>();
    const store = (content: Uint8Array, ext: string, name: string) => {
      images.add(`${md5(content)}.${ext}`);
      return { md5: md5(content), ext, path: `/data/canvases/${WF}/images/${md5(content)}.${ext}`, name, size: content.length };
    };
    let clipboardReads = 0;
    bridge
      .answer("read_clipboard_payload", null)
      // When the event is read the clipboard names no file yet, so the content is pasted as media.
      .handle("read_clipboard_file_paths", () => (clipboardReads++ === 0 ? [] : [COPIED]))
      .handle("file_sizes", ({ paths }) => (paths as string[]).map((path) => (path === COPIED ? onDisk.length : 0)))
      .handle("save_image", ({ sourcePath, expectedMd5 }) => {
        if (sourcePath !== COPIED) throw "保存图片失败: No such file or directory (os error 2)";
        if (expectedMd5 !== undefined && expectedMd5 !== md5(onDisk)) throw "保存图片失败: 文件内容与所需的 MD5 不符";
        return store(onDisk, "png", "shot.png");
      })
      .handle("save_image_bytes", ({ bytes, ext, name }) => store(bytes as Uint8Array, ext as string, name as string));
    const stop = start();
    return { bridge, images, stop, nodes: () => canvas.canvasStore.getState().nodes };
  }

  function pasteFile(content: Uint8Array<ArrayBuffer>, name: string) {
    const file = new File([content], name, { type: "image/png" });
    const event = new Event("paste", { cancelable: true });
    const items = [{ kind: "file", type: file.type, getAsFile: () => file }];
    Object.defineProperty(event, "clipboardData", { value: { items, types: ["Files"], getData: () => "" } });
    window.dispatchEvent(event);
  }

  afterEach(() => setBridgeTransport(undefined));

  it.each([
    ["the pasted content", PASTED, "save_image"],
    ["a stand-in of the same name and size", new Uint8Array([137, 80, 78, 71, 9, 9, 9]), "save_image_bytes"],
    ["a file of the same name and another size", new Uint8Array([1, 2]), "save_image_bytes"],
  ])("with %s on disk, the workflow keeps only the pasted content", async (_case, onDisk, storedBy) => {
    const page = await openPage(onDisk);
    pasteFile(PASTED, "SHOT.PNG");
    await vi.waitFor(() => expect(page.nodes()[0]?.data.image).toBeTruthy());
    expect(page.nodes()[0]!.data.image).toEqual({ md5: md5(PASTED), ext: "png", size: PASTED.length });
    expect([...page.images]).toEqual([`${md5(PASTED)}.png`]);
    expect(page.bridge.callsOf(storedBy)).toHaveLength(1);
    page.stop();
  });
});
