// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { createMediaRegisters } from "../../file/mediaRegisters";
import { createCanvasStore } from "../../store/canvasStore";
import { FakeCanvasFiles, FakeMediaCommands, node, saved } from "../../testSupport";
import type { CanvasViewApi } from "../../view/viewApi";
import type { LibraryServices } from "../libraryServices";
import type { LibraryItem, LibraryKind } from "../model/libraryItems";
import { AssetLibraryPanel } from "./AssetLibraryPanel";
import { HOVER_PLAY_MS } from "./VideoTile";

const md5 = (c: string) => c.repeat(32);

/** Elements the panel watches come near the visible area only when a test says so. */
class FakeIntersectionObserver {
  static all: FakeIntersectionObserver[] = [];
  readonly targets: Element[] = [];
  constructor(private readonly callback: IntersectionObserverCallback) {
    FakeIntersectionObserver.all.push(this);
  }
  observe(target: Element) {
    this.targets.push(target);
  }
  disconnect() {
    this.targets.length = 0;
  }
  static bringAllNear() {
    FakeIntersectionObserver.moveAll(true);
  }
  static moveAll(isIntersecting: boolean) {
    for (const observer of [...FakeIntersectionObserver.all]) {
      const entries = observer.targets.map((target) => ({ target, isIntersecting }) as IntersectionObserverEntry);
      if (entries.length > 0) observer.callback(entries, observer as unknown as IntersectionObserver);
    }
  }
}

beforeEach(() => {
  FakeIntersectionObserver.all = [];
  vi.stubGlobal("IntersectionObserver", FakeIntersectionObserver);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function entries(kind: LibraryKind, letters: string) {
  const ext = { image: "png", video: "mp4", audio: "mp3" }[kind];
  return letters.split("").map((c) => saved(md5(c), { ext, name: `${kind}-${c}.${ext}`, path: `/wf/${c}.${ext}` }));
}

async function setup(manifests: Partial<Record<LibraryKind, string>>, nodes = [node("x", "text")]) {
  const files = new FakeCanvasFiles().open("wf-1", {
    "image-manifest": entries("image", manifests.image ?? ""),
    "video-manifest": entries("video", manifests.video ?? ""),
    "audio-manifest": entries("audio", manifests.audio ?? ""),
  });
  const commands = new FakeMediaCommands();
  const registers = createMediaRegisters({ files, commands });
  for (const kind of ["image", "video", "audio"] as const) await registers[kind].initWorkflow("wf-1");
  const store = createCanvasStore();
  store.getState().loadDocument({ nodes, edges: [] }, "wf-1");

  // The view draws the library inside its canvas element.
  const canvas = document.body;
  const inserted: unknown[][] = [];
  const view = {
    workflowId: "wf-1",
    canvasElement: () => canvas,
    insertMediaNode: (...args: unknown[]) => {
      inserted.push(args);
      return node("new", String(args[0]));
    },
  } as unknown as CanvasViewApi;
  const kinds = new Map<string, LibraryKind>();
  const escapes: ((event: KeyboardEvent) => void)[] = [];
  const calls = { toasts: [] as string[], previews: [] as string[], fullscreen: [] as string[], closed: 0 };
  const services: LibraryServices = {
    registers,
    store,
    view: () => view,
    kindOf: (wf) => kinds.get(wf) ?? "image",
    setKindOf: (wf, kind) => kinds.set(wf, kind),
    thumbnail: async (_wf, sum) => (sum === md5("a") ? `thumb:${sum}` : null),
    poster: async (_wf, sum) => (sum === md5("v") ? `poster:${sum}` : null),
    waveforms: {
      read: async () => ({ duration: 75, peaks: [0.5, 1] }),
      readOrCompute: async () => ({ duration: 75, peaks: [0.5, 1] }),
    },
    playFullscreen: async (url) => void calls.fullscreen.push(url),
    imagePreview: () => ({ open: (item: LibraryItem) => calls.previews.push(item.name), closeIfShowing: () => {} }),
    payloadNodes: async () => [],
    toast: (kind, message) => calls.toasts.push(`${kind}: ${message}`),
    pushEscapeHandler: (handler) => {
      escapes.push(handler);
      return () => escapes.splice(escapes.indexOf(handler), 1);
    },
  };
  const result = render(<AssetLibraryPanel services={services} closing={false} onClose={() => calls.closed++} />);
  const pressEscape = () => act(() => escapes.at(-1)?.(new KeyboardEvent("keydown", { key: "Escape" })));
  return { ...result, services, store, kinds, calls, inserted, canvas, commands, pressEscape };
}

const panel = () => screen.getByRole("complementary", { name: "资产库" });
const chooseKind = (label: string) => fireEvent.click(within(panel()).getByRole("button", { name: label }));

describe("the asset library panel", () => {
  it("shows the kind stored for the workflow, the empty state of an empty kind, and stores a change at once", async () => {
    const t = await setup({ image: "a" });
    expect(screen.getByRole("button", { name: "图片" }).getAttribute("aria-pressed")).toBe("true");
    chooseKind("音频");
    expect(panel().textContent).toContain("这个项目还没有音频素材。往画布上传文件后会出现在这里。");
    expect(t.kinds.get("wf-1")).toBe("audio");

    // Another workflow shown in the store starts from its own kind.
    act(() => t.store.getState().loadDocument({ nodes: [], edges: [] }, "wf-2"));
    expect(screen.getByRole("button", { name: "图片" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("loads thumbnails only once near the visible area and falls back to the stored image", async () => {
    await setup({ image: "ab" });
    expect(document.querySelectorAll("img")).toHaveLength(0);
    await act(async () => FakeIntersectionObserver.bringAllNear());
    const sources = [...document.querySelectorAll("img")].map((img) => img.getAttribute("src"));
    expect(sources).toEqual([`thumb:${md5("a")}`, "asset://localhost//wf/b.png"]);
  });

  it("shows a video's poster near the visible area, loads the video only while hovering plays it, and lets it go once far", async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    await setup({ video: "vw" });
    chooseKind("视频");
    expect(document.querySelectorAll("video")).toHaveLength(0);
    await act(async () => FakeIntersectionObserver.bringAllNear());
    const shown = () => [...document.querySelectorAll("video")].map((video) => [video.getAttribute("poster"), video.getAttribute("src")]);
    // The video without a poster shows its own first frame.
    expect(shown()).toEqual([
      [`poster:${md5("v")}`, null],
      [null, "asset://localhost//wf/w.mp4"],
    ]);
    const hover = (title: string) => {
      vi.useFakeTimers();
      try {
        fireEvent.pointerEnter(screen.getByTitle(title));
        act(() => vi.advanceTimersByTime(HOVER_PLAY_MS));
      } finally {
        vi.useRealTimers();
      }
    };
    const tileVideo = () => screen.getByTitle("video-v").querySelector("video")!;

    hover("video-v");
    expect(play).toHaveBeenCalledTimes(1);
    expect(shown()[0]).toEqual([`poster:${md5("v")}`, "asset://localhost//wf/v.mp4"]);

    // Leaving lets the video go, back to its poster; the next hover plays on from where it stood.
    tileVideo().currentTime = 0.8;
    fireEvent.pointerLeave(screen.getByTitle("video-v"));
    expect(shown()[0]).toEqual([`poster:${md5("v")}`, null]);
    hover("video-v");
    expect(shown()[0]).toEqual([`poster:${md5("v")}`, "asset://localhost//wf/v.mp4"]);
    expect(tileVideo().currentTime).toBe(0.8);
    fireEvent.pointerCancel(screen.getByTitle("video-v"));
    expect(shown()[0]).toEqual([`poster:${md5("v")}`, null]);

    // The tile without a poster keeps the source that shows its first frame.
    hover("video-w");
    fireEvent.pointerLeave(screen.getByTitle("video-w"));
    expect(shown()[1]).toEqual([null, "asset://localhost//wf/w.mp4"]);

    hover("video-v");
    const videos = [...document.querySelectorAll("video")];
    await act(async () => FakeIntersectionObserver.moveAll(false));
    expect(document.querySelectorAll("video")).toHaveLength(0);
    expect(videos.map((video) => video.hasAttribute("src"))).toEqual([false, false]);

    // Near again: the poster, and no video loaded until played.
    await act(async () => FakeIntersectionObserver.bringAllNear());
    expect(shown()[0]).toEqual([`poster:${md5("v")}`, null]);
  });

  it("plays an audio row on click, pauses on the next, with its waveform's duration", async () => {
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(function (this: HTMLMediaElement) {
      this.dispatchEvent(new Event("play"));
      return Promise.resolve();
    });
    await setup({ audio: "s" });
    chooseKind("音频");
    await act(async () => FakeIntersectionObserver.bringAllNear());
    const row = screen.getByRole("button", { name: "播放 audio-s" });
    expect(row.textContent).toContain("1:15");
    fireEvent.click(row);
    expect(screen.getByRole("button", { name: "暂停 audio-s" })).toBe(row);
  });

  it("opens the image preview seam for an image and the fullscreen player for a video", async () => {
    const t = await setup({ image: "a", video: "v" });
    // A right press opens the menu, even when its release is reported as a click.
    fireEvent.pointerDown(screen.getByTitle("image-a"), { button: 2 });
    fireEvent.click(screen.getByTitle("image-a"));
    expect(t.calls.previews).toEqual([]);
    fireEvent.pointerDown(screen.getByTitle("image-a"), { button: 0 });
    fireEvent.click(screen.getByTitle("image-a"));
    chooseKind("视频");
    fireEvent.click(screen.getByTitle("video-v"));
    expect(t.calls.previews).toEqual(["image-a"]);
    expect(t.calls.fullscreen).toEqual(["asset://localhost//wf/v.mp4"]);
  });

  it("deletes an asset used by two nodes after asking, from the item menu", async () => {
    const t = await setup({ image: "a" }, [
      node("one", "image", { image: { md5: md5("a"), ext: "png" } }),
      node("two", "image", { images: [{ md5: md5("a"), ext: "png" }] }),
    ]);
    fireEvent.contextMenu(screen.getByTitle("image-a"));
    fireEvent.click(within(screen.getByRole("menu", { name: "素材菜单" })).getByRole("menuitem", { name: "删除" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog.textContent).toContain("有 2 个节点正在使用「image-a」,删除素材会把这些节点一起删除。");
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "删除" })));
    expect(t.store.getState().nodes).toEqual([]);
    expect(t.commands.deleted).toEqual([md5("a")]);
    expect(panel().textContent).toContain("这个项目还没有图片素材");
  });

  it("adds an item at the canvas centre from its menu; the body menu clears unused assets", async () => {
    const t = await setup({ image: "a" }, [node("n", "image", { image: { md5: md5("a"), ext: "png" } })]);
    fireEvent.contextMenu(screen.getByTitle("image-a"));
    fireEvent.click(screen.getByRole("menuitem", { name: "添加" }));
    expect(t.inserted).toEqual([["image", { md5: md5("a"), ext: "png" }, "image-a", undefined]]);

    fireEvent.contextMenu(panel().querySelector(".asset-library__body")!);
    await act(async () => fireEvent.click(within(screen.getByRole("menu", { name: "资产库菜单" })).getByRole("menuitem")));
    expect(t.calls.toasts).toEqual(["success: 没有未引用的素材"]);
  });

  it("drags an item onto the canvas at the release point, ignores a release elsewhere and the click that ends a drag", async () => {
    const t = await setup({ image: "a" });
    const tile = screen.getByTitle("image-a");
    const elementAt = vi.spyOn(document, "elementFromPoint");
    const drag = (to: Element) => {
      elementAt.mockReturnValue(to);
      fireEvent.pointerDown(tile, { button: 0, clientX: 10, clientY: 10 });
      act(() => void window.dispatchEvent(new PointerEvent("pointermove", { clientX: 40, clientY: 50 })));
      expect(document.querySelector(".asset-ghost")).not.toBeNull();
      act(() => void window.dispatchEvent(new PointerEvent("pointerup", { clientX: 400, clientY: 300 })));
      fireEvent.click(tile);
    };
    drag(t.canvas);
    drag(panel());
    expect(t.inserted).toEqual([["image", { md5: md5("a"), ext: "png" }, "image-a", { x: 400, y: 300 }]]);
    expect(t.calls.previews).toEqual([]);
    expect(document.querySelector(".asset-ghost")).toBeNull();
  });

  it("closes on Escape and with its close button", async () => {
    const t = await setup({});
    t.pressEscape();
    fireEvent.click(screen.getByRole("button", { name: "关闭资产库" }));
    expect(t.calls.closed).toBe(2);
  });
});

