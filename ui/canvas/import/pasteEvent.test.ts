import SparkMD5 from "spark-md5";
import { createNode } from "../model/nodeFactory";
import { handlePasteEvent, type SystemClipboardItem } from "./pasteEvent";
import { copiedFilePath } from "./pasteMedia";
import { fakeServices, fakeView, settle, type FakeServices } from "./testSupport";

const T = 1_700_000_000_000;
const PNG = new Uint8Array([137, 80, 78, 71, 1, 2, 3]);

/** A paste event whose data holds the given files (and the "Files" type when there are any) and texts. */
function pasteEvent(files: File[] = [], texts: Record<string, string> = {}) {
  const items = files.map((file) => ({ kind: "file", type: file.type, getAsFile: () => file }));
  const types = [...Object.keys(texts), ...(files.length > 0 ? ["Files"] : [])];
  const data = { items, types, getData: (type: string) => texts[type] ?? "" } as unknown as DataTransfer;
  return { clipboardData: data, preventDefault: vi.fn() };
}

function paste(services: FakeServices, event = pasteEvent(), pointer = { x: 307, y: 262 }) {
  const view = fakeView(services.store, "wf-1", pointer);
  return { view, done: handlePasteEvent(services, view, event) };
}

describe("the paste event", () => {
  it("pastes a screenshot as a selected image node stored from its bytes", async () => {
    let finishBytes!: () => void;
    const storeBytes = vi.fn(
      (_kind: string, _wf: string, _bytes: Uint8Array, ext: string) =>
        new Promise<{ md5: string; ext: string }>((resolve) => (finishBytes = () => resolve({ md5: "shot", ext }))),
    );
    const services = fakeServices({ storeBytes });
    const other = createNode("text", { x: 0, y: 0 }, {}, { existing: [] });
    services.store.getState().addNode({ ...other, selected: true });
    services.store.getState().applyNodeChanges([{ type: "select", id: other.id, selected: true }]);
    const event = pasteEvent([new File([PNG], "image.png", { type: "image/png" })]);

    const { view, done } = paste(services, event);
    await done;
    expect(event.preventDefault).toHaveBeenCalled();
    const node = services.store.getState().nodes[1]!;
    expect(node).toMatchObject({ type: "image", position: { x: 210, y: 210 }, selected: true });
    expect(node.data).toMatchObject({ label: `image-${T}`, image: null, kind: "image" });
    expect(services.store.getState().nodes[0]!.selected).toBe(false);
    expect(services.store.getState().selectionOrder).toEqual([node.id]);
    expect(view.flushSave).toHaveBeenCalled();

    await settle();
    expect(services.pending.get(node.id)).toMatchObject({ status: "saving-bytes", url: "blob:1" });
    expect(storeBytes).toHaveBeenCalledWith("image", "wf-1", PNG, "png", `paste-${T}`);
    finishBytes();
    await settle();
    expect(services.pending.get(node.id)).toBeNull();
    expect(services.released).toEqual(["blob:1"]);
    expect(services.store.getState().nodes[1]!.data.image).toEqual({ md5: "shot", ext: "png", size: PNG.length });
  });

  it("adds no node for pasted media of no bytes, and says so", async () => {
    const storeBytes = vi.fn();
    const services = fakeServices({ storeBytes });
    await paste(services, pasteEvent([new File([], "image.png", { type: "image/png" })])).done;
    await settle();
    expect(services.store.getState().nodes).toEqual([]);
    expect(storeBytes).not.toHaveBeenCalled();
    expect(services.errors).toEqual(["粘贴的内容为空,未添加节点"]);
  });

  it("snaps the pasted node only when snapping is on", async () => {
    const services = fakeServices({ snapEnabled: () => false });
    await paste(services, pasteEvent([new File([PNG], "a.png", { type: "image/png" })])).done;
    expect(services.store.getState().nodes[0]!.position).toEqual({ x: 207, y: 212 });
  });

  describe("a copied file behind the pasted content", () => {
    const copied = "/home/u/Pictures/shot.png";
    const large = new Uint8Array(4 * 1024 * 1024 + 3).map((_, i) => i % 251);
    const largeStandIn = large.slice();
    largeStandIn[large.length - 1] = 0;
    const cases = [
      ["the same content", "stored", PNG, PNG],
      ["a stand-in of the same name and size", "refused", PNG, new Uint8Array([137, 80, 78, 71, 9, 9, 9])],
      ["the same content, hashed in slices", "stored", large, large],
      ["a stand-in differing in the last slice", "refused", large, largeStandIn],
      ["a file of the same name and another size", "not copied", PNG, PNG.subarray(1)],
    ] as const;

    it.each(cases)("with %s: %s", async (_case, outcome, pasted, onDisk) => {
      const pastedMd5 = SparkMD5.ArrayBuffer.hash(pasted.slice().buffer);
      // The native side stores the file only when its content has the MD5 asked for.
      const storeFileOfMd5 = vi.fn(async (_kind: string, _wf: string, _path: string, md5: string) => {
        if (md5 !== SparkMD5.ArrayBuffer.hash(onDisk.slice().buffer)) throw "保存图片失败: 内容与所需的 MD5 不符";
        return { md5, ext: "png", size: onDisk.length };
      });
      const storeBytes = vi.fn(async () => ({ md5: "from-bytes", ext: "png" }));
      const services = fakeServices({ storeFileOfMd5, storeBytes, fileSizes: async (paths) => paths.map(() => onDisk.length) });
      // When the event is read the clipboard names no file yet, so the content is pasted as media.
      services.clipboardFilePaths = vi.fn().mockResolvedValueOnce([]).mockResolvedValue(["/other/x.png", copied]);
      await paste(services, pasteEvent([new File([pasted], "SHOT.PNG", { type: "image/png" })])).done;
      await vi.waitFor(() => expect(services.store.getState().nodes[0]!.data.image).toBeTruthy());

      expect(storeFileOfMd5.mock.calls).toEqual(outcome === "not copied" ? [] : [["image", "wf-1", copied, pastedMd5]]);
      expect(storeBytes).toHaveBeenCalledTimes(outcome === "stored" ? 0 : 1);
      const md5 = (services.store.getState().nodes[0]!.data.image as { md5: string }).md5;
      expect(md5).toBe(outcome === "stored" ? pastedMd5 : "from-bytes");
    });

    it.each([
      [["/a/shot.png", "/b/SHOT.png"], "shot.png", "/a/shot.png"],
      [["/b/shot.png", "shot.png"], "shot.png", "shot.png"],
      [["/b/other.png"], "shot.png", null],
    ])("among %j, %s is %s", (paths, name, expected) => {
      expect(copiedFilePath(paths, name)).toBe(expected);
    });
  });

  it("imports files copied in a file manager at the pointer, never the payload file", async () => {
    const importPaths = vi.fn(async () => {});
    const services = fakeServices({
      importPaths,
      clipboardFilePaths: async () => ["/app/clipboard/clipboard-nodes.json", "/d/a.mp4", "/d/b.docx", "/d/c.md"],
    });
    const event = pasteEvent([new File(["x"], "a.mp4", { type: "video/mp4" })]);
    await paste(services, event, { x: 5, y: 6 }).done;
    expect(importPaths).toHaveBeenCalledWith(expect.anything(), ["/d/a.mp4", "/d/c.md"], { x: 5, y: 6 });
    expect(services.store.getState().nodes).toEqual([]);
  });

  it("leaves a node payload to the node paste, still keeping files out of a text field", async () => {
    const services = fakeServices({ holdsNodePayload: async () => true, clipboardFilePaths: vi.fn(async () => ["/d/a.png"]) });
    const event = pasteEvent([new File([PNG], "a.png", { type: "image/png" })]);
    await paste(services, event).done;
    expect(event.preventDefault).toHaveBeenCalled();
    expect(services.clipboardFilePaths).not.toHaveBeenCalled();
    expect(services.store.getState().nodes).toEqual([]);
  });

  it.each([
    ["a plain text", { "text/plain": "hello" }],
    ["a copied link", { "text/uri-list": "https://example.org/a.png", "text/plain": "https://example.org/a.png" }],
  ])("leaves %s to the page", async (_case, texts) => {
    const services = fakeServices({ clipboardFilePaths: vi.fn(async () => []) });
    const event = pasteEvent([], texts);
    await paste(services, event).done;
    expect(event.preventDefault).not.toHaveBeenCalled();
    expect(services.clipboardFilePaths).not.toHaveBeenCalled();
    expect(services.store.getState().nodes).toEqual([]);
  });

  it.each([
    ["file addresses", "# copied\r\nfile:///d/a%20b.png\r\n"],
    ["an address list the web view hides", ""],
  ])("takes %s on the clipboard as copied files", async (_case, uriList) => {
    const importPaths = vi.fn(async () => {});
    const services = fakeServices({ importPaths, clipboardFilePaths: async () => ["/d/a b.png"] });
    const event = pasteEvent([], { "text/uri-list": uriList });
    await paste(services, event).done;
    expect(event.preventDefault).toHaveBeenCalled();
    expect(importPaths).toHaveBeenCalledWith(expect.anything(), ["/d/a b.png"], expect.anything());
  });

  it("falls back to the system clipboard's first known media type", async () => {
    const item = (types: string[]): SystemClipboardItem => ({
      types,
      getType: async (type) => new Blob(["bytes"], { type }),
    });
    const storeBytes = vi.fn(async (_k: string, _w: string, _b: Uint8Array, ext: string) => ({ md5: "m", ext }));
    const services = fakeServices({
      storeBytes,
      readSystemClipboard: async () => [item(["text/html", "text/plain"]), item(["image/tiff", "Audio/X-M4A", "image/png"])],
    });
    await paste(services).done;
    await settle();
    expect(services.store.getState().nodes[0]).toMatchObject({ type: "audio", data: { label: `audio-${T}` } });
    expect(storeBytes).toHaveBeenCalledWith("audio", "wf-1", expect.any(Uint8Array), "m4a", `paste-${T}`);
  });

  it("starts reading the system clipboard before the handler first waits", () => {
    const readSystemClipboard = vi.fn(async () => []);
    const services = fakeServices({ readSystemClipboard });
    void paste(services).done;
    expect(readSystemClipboard).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["video/mp4; codecs=avc1", "video", "mp4"],
    ["image/", "image", "bin"],
  ])("takes a pasted %s file as %s with the extension %s", async (type, kind, ext) => {
    const storeBytes = vi.fn(async (_k: string, _w: string, _b: Uint8Array, e: string) => ({ md5: "m", ext: e }));
    const services = fakeServices({ storeBytes });
    await paste(services, pasteEvent([new File(["v"], "clip", { type })])).done;
    await settle();
    expect(storeBytes).toHaveBeenCalledWith(kind, "wf-1", expect.any(Uint8Array), ext, `paste-${T}`);
  });

  it("marks the node failed when storing fails, and releases the address", async () => {
    const services = fakeServices({ storeBytes: async () => Promise.reject("保存图片失败: No space left on device") });
    await paste(services, pasteEvent([new File([PNG], "a.png", { type: "image/png" })])).done;
    await settle();
    const node = services.store.getState().nodes[0]!;
    expect(services.pending.get(node.id)).toMatchObject({ status: "failed", error: "保存图片失败: No space left on device", url: null });
    expect(services.released).toEqual(["blob:1"]);
  });
});
