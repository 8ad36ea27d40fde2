// @vitest-environment happy-dom
import { FakeBridge } from "@/test/fakeBridge";
import { watchToasts } from "@/test/toasts";
import { setBridgeTransport } from "@/native/bridge";
import { copyFileToClipboard, copyTextToClipboard } from "./copyHelpers";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = new FakeBridge();
  setBridgeTransport(bridge.transport);
});

afterEach(() => {
  setBridgeTransport(undefined);
  vi.restoreAllMocks();
});

describe("the node menus' copy helpers", () => {
  it("copies a text, and shows why it could not until the toast is closed", async () => {
    const toasts = watchToasts();
    const write = vi.spyOn(navigator.clipboard, "writeText").mockResolvedValue();
    await expect(copyTextToClipboard("台词")).resolves.toBe(true);
    write.mockRejectedValue(new DOMException("Document is not focused", "NotAllowedError"));
    await expect(copyTextToClipboard("台词")).resolves.toBe(false);
    expect(write.mock.calls).toEqual([["台词"], ["台词"]]);
    expect(toasts()).toEqual([{ type: "error", title: "复制失败: Document is not focused", duration: Infinity }]);
  });

  it.each([
    [" 第一段 ", "第一段"],
    ["  ", null],
    [undefined, null],
  ])("puts one file on the clipboard under the label %j", async (label, name) => {
    bridge.answer("write_clipboard_file_paths", null);
    await expect(copyFileToClipboard("/data/v.mp4", label)).resolves.toBe(true);
    expect(bridge.callsOf("write_clipboard_file_paths")).toEqual([{ files: [{ path: "/data/v.mp4", name }] }]);
  });

  it("refuses a node without file and reports a failed copy", async () => {
    const toasts = watchToasts();
    await expect(copyFileToClipboard(null, "x")).resolves.toBe(false);
    bridge.fail("write_clipboard_file_paths", "暂存文件失败: 磁盘已满");
    await expect(copyFileToClipboard("/data/a.png", "x")).resolves.toBe(false);
    expect(toasts().map(({ title, duration }) => [title, duration])).toEqual([
      ["没有可复制的文件", undefined],
      ["复制失败: 暂存文件失败: 磁盘已满", Infinity],
    ]);
  });
});
