// @vitest-environment happy-dom
import { act, cleanup, render, screen } from "@testing-library/react";
import { canvasStore, pageMediaRegisters, pageWaveforms } from "@/canvas";
import { node } from "@/canvas/testSupport";
import { UpstreamPreview } from "./components/preview/UpstreamPreview";

const readTextRange = vi.fn<(path: string, start: number, len: number) => Promise<string>>();
vi.mock("@/native", async (original) => ({
  ...(await original<object>()),
  readTextRange: (path: string, start: number, len: number) => readTextRange(path, start, len),
}));

const ANCHOR = { left: 100, top: 300, width: 40, height: 40 };

function show(type: string, data: Record<string, unknown>, workflowId = "wf") {
  canvasStore.getState().loadDocument({ nodes: [node("p", type, data)], edges: [] }, workflowId);
  render(<UpstreamPreview nodeId="p" anchor={ANCHOR} />);
}

beforeEach(() => {
  readTextRange.mockReset();
  vi.spyOn(pageMediaRegisters.script, "getPath").mockImplementation((_workflow, md5) => `/s/${md5}.txt`);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the preview of a text reference", () => {
  it("shows the title and the start of the file, read once", async () => {
    readTextRange.mockResolvedValue("第一行\r\n第二行\uFFFD");
    show("text", { label: " 大纲 ", script: { md5: "s1", ext: "txt" } });
    await act(async () => {});
    expect(screen.getByText("大纲")).toBeTruthy();
    expect(document.querySelector(".upstream-preview__body")!.textContent).toBe("第一行\n第二行");
    expect(readTextRange).toHaveBeenCalledWith("/s/s1.txt", 0, 900);
    cleanup();
    show("text", { label: "大纲", script: { md5: "s1", ext: "txt" } });
    await act(async () => {});
    expect(readTextRange).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["blank inline text", { content: "  \n" }],
    ["an unreadable file", { script: { md5: "bad", ext: "txt" } }],
  ])("shows （空文本） for %s", async (_case, data) => {
    readTextRange.mockRejectedValue("读取文件失败: gone");
    show("text", data, `wf-${_case.length}`);
    await act(async () => {});
    expect(screen.getByText("（空文本）")).toBeTruthy();
  });
});

describe("the preview of media references", () => {
  it("shows the type's icon for a missing file and nothing for a group", () => {
    show("image", { image: { md5: "gone", ext: "png" } });
    expect(document.querySelector(".upstream-preview svg")).not.toBeNull();
    cleanup();
    show("group", {});
    expect(document.querySelector(".upstream-preview")).toBeNull();
  });

  it("plays an audio file under 46 bars with an unknown time until its duration is known", async () => {
    vi.spyOn(pageMediaRegisters.audio, "getUrl").mockReturnValue("asset://a.mp3");
    vi.spyOn(pageWaveforms, "readOrCompute").mockRejectedValue("找不到音频文件");
    vi.spyOn(HTMLMediaElement.prototype, "play").mockRejectedValue(new Error("refused"));
    show("audio", { audio: { md5: "a1", ext: "mp3" } });
    await act(async () => {});
    expect(document.querySelectorAll(".upstream-preview__bar")).toHaveLength(46);
    expect(screen.getByText("已暂停")).toBeTruthy();
    expect(screen.getByText("--:-- / --:--")).toBeTruthy();
  });
});
