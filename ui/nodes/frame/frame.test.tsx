// @vitest-environment happy-dom
import type { ComponentType } from "react";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore, pagePendingMedia, type NodeBodyProps, type PendingMedia } from "@/canvas";
import { AudioNodeBody } from "../audio/components/AudioNodeBody";
import { ImageNodeBody } from "../image/components/ImageNodeBody";
import { VideoNodeBody } from "../video/components/VideoNodeBody";
import { farMediaBody, MediaNodeFrame, MediaSavingOverlay, setGeneratingDisplay } from "./index";

afterEach(() => {
  cleanup();
  pagePendingMedia.clear();
  canvasStore.setState({ selectionOrder: [] });
  vi.useRealTimers();
});

describe("the saving overlay", () => {
  const START = 1_000_000;
  it.each<[string, PendingMedia, number, string[], string[]]>([
    ["just started", { url: null, status: "saving", startedAt: START }, 0, ["上传中… 0s"], ["字节通道"]],
    ["counts whole seconds", { url: null, status: "saving", startedAt: START }, 2600, ["上传中… 2s"], []],
    ["stored from bytes", { url: null, status: "saving-bytes", startedAt: START }, 1000, ["上传中… 1s", "字节通道"], []],
    ["failed with a message", { url: null, status: "failed", startedAt: START, error: "磁盘已满" }, 0, ["上传失败", "磁盘已满", "可删除该节点"], ["上传中"]],
    ["failed without a message", { url: null, status: "failed", startedAt: START }, 0, ["上传失败", "未知错误", "可删除该节点"], []],
  ])("%s", (_what, entry, elapsed, shown, absent) => {
    vi.useFakeTimers({ now: START });
    pagePendingMedia.set("n", entry);
    const view = render(<MediaSavingOverlay nodeId="n" />);
    act(() => void vi.advanceTimersByTime(elapsed));
    for (const text of shown) expect(view.container.textContent).toContain(text);
    for (const text of absent) expect(view.container.textContent).not.toContain(text);
  });

  it("draws nothing without an entry and goes when the entry is removed", () => {
    pagePendingMedia.set("n", { url: null, status: "saving", startedAt: Date.now() });
    const view = render(<MediaSavingOverlay nodeId="n" />);
    expect(view.container.textContent).toContain("上传中");
    act(() => pagePendingMedia.remove("n"));
    expect(view.container.innerHTML).toBe("");
  });
});

describe("the media node frame", () => {
  const frame = (props: Partial<Parameters<typeof MediaNodeFrame>[0]> = {}) => (
    <MediaNodeFrame id="n" type="image" data={{ label: "" }} selected fallbackTitle="图片" panel={<div>面板</div>} {...props}>
      <div>正文</div>
    </MediaNodeFrame>
  );

  it.each<[string, string[], boolean]>([
    ["the only selected node", ["n"], true],
    ["one of two selected nodes", ["n", "m"], false],
    ["another node selected", ["m"], false],
  ])("shows the panel for %s: %s", (_what, selection, shown) => {
    canvasStore.setState({ selectionOrder: selection });
    const view = render(frame());
    expect(view.queryByText("面板") !== null).toBe(shown);
  });

  it("titles an unlabelled node with its fallback and shows the natural size", () => {
    const view = render(frame({ naturalSize: { width: 1920, height: 1080 } }));
    expect(view.container.querySelector("header")!.textContent).toBe("图片1920×1080");
  });

  it("holds the node still and ignores Alt+click while the title is edited", () => {
    const onAltClick = vi.fn();
    const view = render(frame({ onAltClick }));
    const root = view.container.firstElementChild!;
    fireEvent.click(view.getByText("正文"), { altKey: true });
    expect(onAltClick).toHaveBeenCalledTimes(1);

    fireEvent.doubleClick(view.getByText("图片"));
    expect(root.className).toContain("nodrag");
    expect(root.className).toContain("nowheel");
    fireEvent.click(view.getByText("正文"), { altKey: true });
    expect(onAltClick).toHaveBeenCalledTimes(1);

    fireEvent.keyDown(view.getByLabelText("标题"), { key: "Escape" });
    expect(root.className).not.toContain("nodrag");
  });

  it("draws the registered generating display only while the node generates", () => {
    const remove = setGeneratingDisplay(({ nodeId }) => <div>{`生成中 ${nodeId}`}</div>);
    try {
      const view = render(frame({ data: { label: "" } }));
      expect(view.queryByText("生成中 n")).toBeNull();
      view.rerender(frame({ data: { label: "", generating: true } }));
      expect(view.getByText("生成中 n")).toBeTruthy();
    } finally {
      remove();
    }
  });
});

describe("an empty media node", () => {
  it.each<[string, ComponentType<NodeBodyProps>, string]>([
    ["image", ImageNodeBody, "点击 · 上传图片"],
    ["video", VideoNodeBody, "点击 · 上传视频"],
    ["audio", AudioNodeBody, "点击 · 上传音频"],
  ])("of type %s offers its upload, but not under the generating display", (type, Body, prompt) => {
    const remove = setGeneratingDisplay(({ nodeId }) => <div>{`生成中 ${nodeId}`}</div>);
    try {
      const body = (generating: boolean) => (
        <ReactFlowProvider>
          <Body id="n" type={type} data={{ label: "", generating }} selected={false} />
        </ReactFlowProvider>
      );
      const view = render(body(false));
      expect(view.queryByText(prompt)).not.toBeNull();
      view.rerender(body(true));
      expect(view.getByText("生成中 n")).toBeTruthy();
      expect(view.queryByText(prompt)).toBeNull();
    } finally {
      remove();
    }
  });
});

describe("a media node zoomed far out", () => {
  const FarBody = farMediaBody(() => <div>全貌</div>);
  const REF = { md5: "0123456789abcdef0123456789abcdef", ext: "png" };

  it.each<[string, "image" | "video" | "audio", Record<string, unknown>, boolean, string]>([
    ["an empty image node is its frame alone", "image", {}, false, ""],
    ["an image node with its image is drawn in full", "image", { image: REF }, false, "全貌"],
    ["an image node with a generation's images is drawn in full", "image", { images: [REF] }, false, "全貌"],
    ["an image node with an empty list of images is its frame alone", "image", { images: [] }, false, ""],
    ["a video node with its video is drawn in full", "video", { video: REF }, false, "全貌"],
    ["an audio node with its audio is drawn in full", "audio", { audio: REF }, false, "全貌"],
    ["a node whose import is being stored is drawn in full", "audio", {}, true, "全貌"],
    ["an empty generating node shows the generating display", "video", { generating: true }, false, "生成中 n"],
  ])("%s", (_what, type, data, pending, shown) => {
    const remove = setGeneratingDisplay(({ nodeId }) => <div>{`生成中 ${nodeId}`}</div>);
    try {
      if (pending) pagePendingMedia.set("n", { url: null, status: "saving", startedAt: Date.now() });
      const view = render(<FarBody id="n" type={type} data={{ label: "", ...data }} selected={false} />);
      expect(view.container.textContent).toBe(shown);
    } finally {
      remove();
    }
  });
});
