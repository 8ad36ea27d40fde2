// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, within } from "@testing-library/react";
import { FakeStoreBus, watchToasts } from "../../test";
import { loadStoresPage } from "../../test/loadPage";
import { imageSlots, mainImagePatch, shownImages, type ImageFields } from "./model/imageData";
import { headerSize } from "./model/imageHeader";
import { imageNodeSize } from "./model/imageNodeSize";
import { clampPan, zoomAfterWheel } from "./model/previewZoom";
import { createIdleWrite, type IdleCallbacks } from "./store/idleWrite";
import { ImageStack } from "./components/ImageStack";

afterEach(cleanup);

const ref = (md5: string) => ({ md5, ext: "png" });
const bytes = (...parts: (number[] | string)[]) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === "string" ? [...part].map((c) => c.charCodeAt(0)) : part)));
const u32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const pngHead = (width: number, height: number) => bytes([0x89], "PNG", [13, 10, 26, 10], u32(13), "IHDR", u32(width), u32(height));
const urlOf = (r: { md5: string }) => `asset://${r.md5}`;

function stackOf(data: ImageFields, onSetMain = vi.fn()) {
  const images = shownImages(data, urlOf);
  const view = render(
    <ImageStack images={images} slots={imageSlots(data, images)} layer={(image) => <span>{`层 ${image.ref.md5}`}</span>} onSetMain={onSetMain} onDownload={() => {}} />,
  );
  return { view, onSetMain };
}

/** What each cell of the expanded grid shows: its image's md5, or "failed". */
function gridCells(view: ReturnType<typeof render>): string[] {
  return [...view.container.querySelectorAll<HTMLElement>("[data-cell]")].map((cell) =>
    cell.textContent?.includes("生成失败") ? "failed" : (cell.querySelector("img")!.getAttribute("src") ?? "").replace("asset://", ""),
  );
}

describe("the image stack", () => {
  it("shows a 4-image generation with a failed second result as a stack that expands into its slots", () => {
    const { view } = stackOf({ image: ref("a"), images: [ref("a"), ref("c"), ref("d")], imageSlots: { total: 4, failed: [1] } });
    const expand = view.getByRole("button", { name: "展开 4 张图片" });
    expect(expand.textContent).toBe("4张");
    fireEvent.click(expand);
    expect(gridCells(view)).toEqual(["a", "failed", "c", "d"]);
    const cell = (i: number) => within(view.container.querySelector<HTMLElement>(`[data-cell="${i}"]`)!);
    expect(cell(0).getByText("收起")).toBeTruthy();
    expect(cell(0).getByText("下载")).toBeTruthy();
    expect(cell(1).queryByRole("button")).toBeNull();
    expect(cell(2).getByText("设为主图")).toBeTruthy();
  });

  it.each<[string, ImageFields, number | null]>([
    ["three images without slots", { image: ref("a"), images: [ref("a"), ref("b"), ref("c")] }, null],
    ["two images", { image: ref("a"), images: [ref("a"), ref("b")] }, 2],
    ["slots that do not add up to their total", { images: [ref("a"), ref("b"), ref("c")], imageSlots: { total: 4, failed: [1, 2] } }, null],
    ["failed positions outside the total are ignored", { images: [ref("a"), ref("b"), ref("c")], imageSlots: { total: 4, failed: [1, 7] } }, 4],
  ])("%s", (_what, data, cells) => {
    const { view } = stackOf(data);
    const expand = view.queryByRole("button", { name: /^展开/ });
    expect(expand?.getAttribute("aria-label") ?? null).toBe(cells === null ? null : `展开 ${cells} 张图片`);
    expect(view.container.querySelectorAll(".image-stack__layer")).toHaveLength(shownImages(data, urlOf).length);
  });

  it("makes the third of four images the main one, the others keeping their order", () => {
    const data = { image: ref("1"), images: [ref("1"), ref("2"), ref("3"), ref("4")] };
    const { view, onSetMain } = stackOf(data);
    fireEvent.click(view.getByRole("button", { name: "展开 4 张图片" }));
    fireEvent.click(within(view.container.querySelector<HTMLElement>('[data-cell="2"]')!).getByText("设为主图"));
    const patch = mainImagePatch(data, onSetMain.mock.calls[0]![0]);
    expect(patch).toEqual({ image: ref("3"), images: [ref("3"), ref("1"), ref("2"), ref("4")] });
    expect(mainImagePatch(data, ref("1"))).toBeNull();
  });

  it("collapses on Escape and on a press outside", () => {
    const { view } = stackOf({ images: [ref("a"), ref("b")] });
    fireEvent.click(view.getByRole("button", { name: "展开 2 张图片" }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(view.queryByText("收起")).toBeNull();
    fireEvent.click(view.getByRole("button", { name: "展开 2 张图片" }));
    fireEvent.pointerDown(document.body);
    expect(view.queryByText("收起")).toBeNull();
  });

  it("leaves out entries without a stored file, and then has no slots", () => {
    const data = { images: [ref("a"), ref("gone"), ref("c")], imageSlots: { total: 4, failed: [3] } };
    const images = shownImages(data, (r) => (r.md5 === "gone" ? null : urlOf(r)));
    expect(images.map((image) => image.ref.md5)).toEqual(["a", "c"]);
    expect(imageSlots(data, images)).toBeNull();
  });
});

describe("the node size for a natural size", () => {
  it.each<[number, number, { width: number; height: number } | null]>([
    [1920, 1080, { width: 480, height: 270 }],
    [1080, 1920, { width: 480, height: 853 }],
    [1000, 333, { width: 480, height: 160 }],
    // An SVG without a size: no size is written, the node keeps 480 by 270.
    [0, 0, null],
    [Number.NaN, Number.NaN, null],
    [300, Number.POSITIVE_INFINITY, null],
  ])("%s × %s", (width, height, size) => {
    expect(imageNodeSize(width, height)).toEqual(size);
  });
});

describe("the natural size from the head of the file", () => {
  const le16 = (n: number) => [n & 255, n >> 8];
  const le32 = (n: number) => [n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255];
  const svg = (tag: string) => new TextEncoder().encode(`<?xml version="1.0"?>\n${tag}<rect/></svg>`);
  const png = pngHead(1920, 1080);
  const u16be = (n: number) => [n >> 8, n & 255];
  const frame1080p = [0xff, 0xc0, 0, 17, 8, 0x04, 0x38, 0x07, 0x80, 3];
  const jpeg = bytes([0xff, 0xd8], [0xff, 0xe1], [0, 8], "Exif\0\0", [0xff, 0xc4, 0, 4, 0, 0], frame1080p);
  /** A JPEG whose EXIF block states an orientation, in either byte order, before its frame header. */
  const orientedJpeg = (orientation: number, order: "MM" | "II") => {
    const u16 = (n: number) => (order === "MM" ? [n >> 8, n & 255] : [n & 255, n >> 8]);
    const u32o = (n: number) => (order === "MM" ? u32(n) : u32(n).reverse());
    const tiff = bytes(order, u16(42), u32o(8), u16(1), u16(0x0112), u16(3), u32o(1), u16(orientation), [0, 0], u32o(0));
    return bytes([0xff, 0xd8], [0xff, 0xe1], u16be(2 + 6 + tiff.length), "Exif\0\0", [...tiff], frame1080p);
  };

  it.each<[string, Uint8Array, boolean, unknown]>([
    ["PNG", png, false, { size: { width: 1920, height: 1080 } }],
    ["PNG cut short, more to come", png.subarray(0, 20), false, { more: true }],
    ["PNG cut short, nothing more", png.subarray(0, 20), true, { size: null }],
    ["JPEG past its EXIF and tables", jpeg, false, { size: { width: 1920, height: 1080 } }],
    ["JPEG turned a quarter by its EXIF orientation (6)", orientedJpeg(6, "MM"), false, { size: { width: 1080, height: 1920 } }],
    ["JPEG turned a quarter the other way, little-endian EXIF (8)", orientedJpeg(8, "II"), false, { size: { width: 1080, height: 1920 } }],
    ["JPEG mirrored across its diagonal (5)", orientedJpeg(5, "II"), false, { size: { width: 1080, height: 1920 } }],
    ["JPEG turned upside down keeps its size (3)", orientedJpeg(3, "MM"), false, { size: { width: 1920, height: 1080 } }],
    ["JPEG cut inside its EXIF block, more to come", orientedJpeg(6, "MM").subarray(0, 24), false, { more: true }],
    ["GIF", bytes("GIF89a", le16(64), le16(48)), false, { size: { width: 64, height: 48 } }],
    ["BMP stored top-down", bytes("BM", new Array(16).fill(0), le32(640), le32(-480)), false, { size: { width: 640, height: 480 } }],
    ["WebP extended", bytes("RIFF", le32(100), "WEBP", "VP8X", le32(10), [0, 0, 0, 0], [0x7f, 0x07, 0], [0x37, 0x04, 0]), false, { size: { width: 1920, height: 1080 } }],
    ["SVG with a size", svg('<svg width="300px" height="150" xmlns="http://www.w3.org/2000/svg">'), true, { size: { width: 300, height: 150 } }],
    ["SVG without a size", svg('<svg viewBox="0 0 10 10" xmlns="http://www.w3.org/2000/svg">'), true, { size: null }],
    ["SVG sized in percent", svg('<svg width="100%" height="100%">'), true, { size: null }],
  ])("%s", (_what, head, complete, answer) => {
    expect(headerSize(head, complete)).toEqual(answer);
  });
});

/** A server that honours ranges over the file, recording the ranges asked for. */
function serve(file: Uint8Array) {
  const ranges: string[] = [];
  vi.stubGlobal("fetch", async (_url: string, init: RequestInit) => {
    const range = new Headers(init.headers).get("Range")!;
    ranges.push(range);
    const [, first, last] = range.match(/bytes=(\d+)-(\d+)/)!.map(Number);
    return new Response(file.slice(first, last! + 1), { status: 206 });
  });
  return ranges;
}

/**
 * A JPEG of 1200 × 800 turned a quarter by its EXIF orientation, whose frame header follows 1.2 MB
 * of ICC profile blocks (APP2, at most 64 KiB each), as colour-managed editors write them.
 */
const jpegBehindIccBlocks = () => {
  const exif = bytes([0xff, 0xe1, 0, 34], "Exif\0\0", "MM", [0, 42], u32(8), [0, 1, 0x01, 0x12, 0, 3], u32(1), [0, 6, 0, 0], u32(0));
  const iccBlock = [0xff, 0xe2, 0xff, 0xff, ...new Array(0xfffd).fill(0)];
  const frame = [0xff, 0xc0, 0, 17, 8, 0x03, 0x20, 0x04, 0xb0, 3];
  return bytes([0xff, 0xd8], [...exif], ...new Array<number[]>(19).fill(iccBlock), frame);
};

/** The web view loading a picture: once loaded, its size as it draws it. */
function pictureLoadsAs(size: { width: number; height: number }) {
  vi.stubGlobal(
    "Image",
    class {
      naturalWidth = size.width;
      naturalHeight = size.height;
      onload: (() => void) | null = null;
      set src(_url: string) {
        queueMicrotask(() => this.onload?.());
      }
    },
  );
}

describe("reading the head over the asset address", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each<[string, Uint8Array, unknown, string[]]>([
    ["an SVG without a size has none", new TextEncoder().encode('<svg viewBox="0 0 1 1"></svg>'), null, ["bytes=0-65535"]],
    [
      "a JPEG whose frame header lies beyond the first 64 KiB is read further",
      new Uint8Array([0xff, 0xd8, 0xff, 0xe1, 0xff, 0xff, ...new Array(0xfffd).fill(0), 0xff, 0xe1, 0x00, 0x04, 0, 0, 0xff, 0xc0, 0, 17, 8, 0, 10, 0, 20, 3]),
      { width: 20, height: 10 },
      ["bytes=0-65535", "bytes=0-1048575"],
    ],
    ["a JPEG whose frame header lies beyond the first 1 MiB does not tell", jpegBehindIccBlocks(), undefined, ["bytes=0-65535", "bytes=0-1048575"]],
  ])("%s", async (_what, file, size, ranges) => {
    const asked = serve(file);
    const { readHeaderSize } = await import("./wiring/naturalSize");
    await expect(readHeaderSize("asset://localhost/x")).resolves.toEqual(size);
    expect(asked).toEqual(ranges);
  });
});

describe("the idle-time size write", () => {
  function fakeIdle() {
    const tasks = new Map<number, () => void>();
    let next = 1;
    const idle: IdleCallbacks = {
      request: (task) => (tasks.set(next, task), next++),
      cancel: (handle) => void tasks.delete(handle),
    };
    const runAll = () => {
      const due = [...tasks.values()];
      tasks.clear();
      for (const task of due) task();
    };
    return { idle, runAll };
  }

  it("runs only the newest write in idle time, and none once cancelled", () => {
    const { idle, runAll } = fakeIdle();
    const written: string[] = [];
    const write = createIdleWrite(idle);
    write.schedule(() => written.push("first"));
    write.schedule(() => written.push("second"));
    expect(written).toEqual([]);
    runAll();
    expect(written).toEqual(["second"]);
    write.schedule(() => written.push("dropped"));
    write.cancel();
    runAll();
    expect(written).toEqual(["second"]);
  });

  it("writes at once where the page has no idle callbacks", () => {
    const written: string[] = [];
    createIdleWrite(null).schedule(() => written.push("now"));
    expect(written).toEqual(["now"]);
  });
});

describe("the full-window view's zoom and pan", () => {
  it.each<[number, number, number]>([
    [1, -100, Math.exp(0.15)],
    [1, 100, 1],
    [7.9, -1000, 8],
    [2, 200, 2 * Math.exp(-0.3)],
  ])("zoom %s with a wheel delta of %s becomes %s", (zoom, delta, after) => {
    expect(zoomAfterWheel(zoom, delta)).toBeCloseTo(after, 10);
  });

  it("holds the pan within what the zoomed image covers, and at 0 where it fits", () => {
    const laidOut = { width: 800, height: 400 };
    const available = { width: 1000, height: 600 };
    expect(clampPan({ x: 500, y: -500 }, laidOut, 2, available)).toEqual({ x: 300, y: -100 });
    expect(clampPan({ x: 500, y: 500 }, laidOut, 1, available)).toEqual({ x: 0, y: 0 });
  });
});

describe("the node's files", () => {
  // The node's first import transforms the canvas and graph modules: seconds on a busy machine,
  // which the first test drawing a body would otherwise spend within its own time limit.
  beforeAll(() => import("./index"));

  const WF = "wf-1700000000000";
  const FILE = `canvases/${WF}/canvas.json`;
  const entry = (md5: string, name: string) => ({ md5, ext: "png", path: `/d/images/${md5}.png`, name, size: 3, refs: [], createdAt: 1 });

  /** The workflow with the image node "n"; with `group`, as a member at (16, 42) of a group of that size. */
  async function openWorkflow(data: Record<string, unknown>, group?: { width: number; height: number }) {
    const bus = new FakeStoreBus();
    bus.seedFile("parvel2-workflows.json", { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
    const image = { id: "n", type: "image", position: { x: 0, y: 0 }, data };
    const nodes = group
      ? [{ ...image, position: { x: 16, y: 42 }, parentId: "g", extent: "parent" }, { id: "g", type: "group", position: { x: 100, y: 100 }, ...group, data: { childIds: ["n"] } }]
      : [image];
    bus.seedFile(FILE, { data: { nodes, edges: [] }, "image-manifest": [entry("a", "猫.png"), entry("b", "b.png")] });
    const bridge = bus.connect();
    const stores = await loadStoresPage(bridge);
    await stores.initStores();
    const canvas = await import("@/canvas");
    await canvas.openWorkflowInCanvas(WF);
    const actions = await import("./wiring/imageActions");
    bridge.answer("copy_media_file", null);
    return { bridge, actions, canvas, nodeData: () => canvas.canvasStore.getState().nodes[0]!.data };
  }

  /** Lets every answer already given reach the page and React draw what follows from it. */
  const settled = () => act(async () => {});

  /** Draws the node's body as the canvas does, with this page's module set. */
  async function drawBody(canvas: typeof import("@/canvas")) {
    const { ImageNodeBody } = await import("./index");
    const { ReactFlowProvider } = await import("@xyflow/react");
    const { render: draw, waitFor, fireEvent: fire } = await import("@testing-library/react");
    const view = draw(
      <ReactFlowProvider>
        <ImageNodeBody id="n" type="image" data={canvas.canvasStore.getState().nodes[0]!.data} selected={false} />
      </ReactFlowProvider>,
    );
    return { container: view.container, unmount: view.unmount, waitFor, fire };
  }

  it.each<[string, Record<string, unknown>, boolean, { picture: boolean; upload: boolean; layers: number; saving: boolean }]>([
    ["no image: the empty state", {}, false, { picture: false, upload: true, layers: 0, saving: false }],
    ["a stored image", { image: ref("a") }, false, { picture: true, upload: false, layers: 0, saving: false }],
    ["an image whose file is not stored: a blank placeholder", { image: ref("gone") }, false, { picture: false, upload: false, layers: 0, saving: false }],
    ["several images: the stack", { image: ref("a"), images: [ref("a"), ref("b")] }, false, { picture: true, upload: false, layers: 2, saving: false }],
    ["a pending import shows no stored image", { image: ref("a"), images: [ref("a"), ref("b")] }, true, { picture: false, upload: false, layers: 0, saving: true }],
  ])("the body: %s", async (_what, data, pending, expected) => {
    const { bridge, canvas } = await openWorkflow(data);
    bridge.answer("ensure_image_thumbnail", null);
    if (pending) canvas.pagePendingMedia.set("n", { url: null, status: "saving", startedAt: Date.now() });
    const { container, unmount, waitFor } = await drawBody(canvas);
    const drawn = () => ({
      picture: container.querySelector("img") !== null,
      upload: container.textContent!.includes("点击 · 上传图片"),
      layers: container.querySelectorAll(".image-stack__layer").length,
      saving: container.textContent!.includes("上传中"),
    });
    await waitFor(() => expect(drawn()).toEqual(expected));
    // Still so once the thumbnail requests, answered at once, have reached the body.
    await settled();
    expect(drawn()).toEqual(expected);
    unmount();
    canvas.pagePendingMedia.clear();
  });

  it("draws a thumbnail that arrives while the wheel turns once it settles, and at once when drawn again", async () => {
    const { bridge, canvas } = await openWorkflow({ image: ref("a") });
    let answerThumbnail: (path: string) => void = () => {};
    bridge.handle("ensure_image_thumbnail", () => new Promise((resolve) => (answerThumbnail = resolve)));
    const { pageDetail } = await import("../detail");
    const wheelTarget = new EventTarget();
    const canvasShown = { paneWidth: 800, paneHeight: 600, x: 0, y: 0, zoom: 1, nodes: [] };
    const detach = pageDetail.attach({ read: () => canvasShown, subscribe: () => () => {} }, wheelTarget);
    const thumbnailShown = (container: HTMLElement) => container.querySelector("img")?.getAttribute("src")?.includes("thumbs") ?? false;
    try {
      const first = await drawBody(canvas);
      await first.waitFor(() => expect(bridge.callsOf("ensure_image_thumbnail")).toHaveLength(1));
      wheelTarget.dispatchEvent(new Event("wheel"));
      answerThumbnail("/d/thumbs/a.png");
      await first.waitFor(() => expect(canvas.pageDerivedMedia.knownThumbnail(WF, "a")).toBeDefined(), { interval: 5 });
      wheelTarget.dispatchEvent(new Event("wheel"));
      await settled();
      expect(first.container.querySelector("img")).toBeNull();
      await first.waitFor(() => expect(thumbnailShown(first.container)).toBe(true));
      first.unmount();

      wheelTarget.dispatchEvent(new Event("wheel"));
      const again = await drawBody(canvas);
      expect(thumbnailShown(again.container)).toBe(true);
      again.unmount();
    } finally {
      detach();
    }
  });

  type Grouped = { group: { width: number; height: number }; position: { x: number; y: number }; grown: { width: number; height: number } };
  it.each<[string, Uint8Array, { width: number; height: number }, string | null, Grouped | null]>([
    ["a PNG of 1000 × 500", pngHead(1000, 500), { width: 480, height: 240 }, "1000×500", null],
    // The sound form for an SVG without a size: no size is written and the node keeps 480 × 270.
    ["an SVG without a size", new TextEncoder().encode('<svg viewBox="0 0 4 3"></svg>'), { width: 480, height: 270 }, null, null],
    // Grown past its group's bottom edge, the member stays where it is and its group grows to 522 high.
    ["a PNG of 1000 × 1000 in a 600 × 500 group", pngHead(1000, 1000), { width: 480, height: 480 }, "1000×1000", { group: { width: 600, height: 500 }, position: { x: 16, y: 42 }, grown: { width: 600, height: 522 } }],
    // Its head does not tell: the picture's own size, turned as the web view draws it.
    ["a JPEG whose frame header lies beyond the first 1 MiB", jpegBehindIccBlocks(), { width: 480, height: 720 }, "800×1200", null],
  ])("the size written once the picture has loaded: %s", async (_what, file, size, shown, grouped) => {
    serve(file);
    pictureLoadsAs({ width: 800, height: 1200 });
    try {
      const { bridge, canvas, nodeData } = await openWorkflow({ image: ref("a") }, grouped?.group);
      bridge.answer("ensure_image_thumbnail", null);
      const { container, unmount, waitFor, fire } = await drawBody(canvas);
      const picture = await waitFor(() => {
        const found = container.querySelector("img");
        expect(found).not.toBeNull();
        return found!;
      });
      fire.load(picture);
      await waitFor(() => expect(nodeData()).toMatchObject(size));
      await settled();
      expect(nodeData()).toMatchObject(size);
      expect(container.querySelector(".media-node__size")?.textContent ?? null).toBe(shown);
      expect(canvas.canvasStore.getState().nodes[0]!.position).toEqual(grouped?.position ?? { x: 0, y: 0 });
      if (grouped) expect(canvas.canvasStore.getState().nodes[1]).toMatchObject(grouped.grown);
      expect(canvas.canvasStore.getState().pastStates).toHaveLength(0);
      unmount();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("uploading into a node with several results leaves one image and no slots", async () => {
    const { bridge, actions, canvas, nodeData } = await openWorkflow({ image: ref("a"), images: [ref("a"), ref("b")], imageSlots: { total: 4, failed: [1, 3] } });
    canvas.canvasStore.getState().setDataUntracked("n", { label: "  " });
    bridge.answer("plugin:dialog|open", "/home/u/狗.jpg");
    bridge.answer("save_image", { md5: "d", ext: "jpg", path: "/d/images/d.jpg", name: "狗.jpg", size: 9 });
    await expect(actions.uploadNodeImage(WF, "n")).resolves.toBe(true);
    expect(bridge.callsOf("plugin:dialog|open")[0]).toMatchObject({ options: { title: "选择图片" } });
    const data = nodeData();
    expect(data.image).toMatchObject({ md5: "d", ext: "jpg" });
    expect(data.images).toBeUndefined();
    expect(data.imageSlots).toBeUndefined();
    expect(data.label).toBe("狗");
  });

  it("a failed upload shows its error", async () => {
    const { bridge, actions, nodeData } = await openWorkflow({ label: "原图", image: ref("a") });
    bridge.answer("plugin:dialog|open", "/home/u/x.png");
    bridge.fail("save_image", "");
    const toasts = watchToasts();
    await expect(actions.uploadNodeImage(WF, "n")).resolves.toBe(false);
    expect(toasts().map((t) => t.title)).toEqual(["上传图片失败"]);
    expect(nodeData().image).toEqual(ref("a"));
  });

  it.each<[string, string | null, (b: import("../../test").FakeBridge) => void, string[], string[]]>([
    ["a stored image is copied where chosen", "a", (b) => void b.answer("plugin:dialog|save", "/home/u/猫.png"), ["图片已下载"], ["/d/images/a.png -> /home/u/猫.png"]],
    ["a cancelled dialog does nothing", "a", (b) => void b.answer("plugin:dialog|save", null), [], []],
    ["a failed copy shows its error", "a", (b) => void b.answer("plugin:dialog|save", "/ro/x.png").fail("copy_media_file", "只读"), ["只读"], ["/d/images/a.png -> /ro/x.png"]],
    ["a failure without a message falls back", "a", (b) => void b.answer("plugin:dialog|save", "/ro/x.png").fail("copy_media_file", ""), ["下载失败"], ["/d/images/a.png -> /ro/x.png"]],
    ["a file missing from the manifest", "gone", () => {}, ["图片文件不存在"], []],
  ])("download: %s", async (_what, md5, script, shown, copies) => {
    const { bridge, actions } = await openWorkflow({ image: ref(md5!) });
    script(bridge);
    const toasts = watchToasts();
    await actions.downloadImage(WF, ref(md5!));
    expect(toasts().map((t) => t.title)).toEqual(shown);
    expect(bridge.callsOf("copy_media_file").map((c) => `${c.source} -> ${c.dest}`)).toEqual(copies);
    if (md5 === "a" && shown.length) expect(bridge.callsOf("plugin:dialog|save")[0]).toMatchObject({ options: { defaultPath: "猫.png" } });
  });
});
