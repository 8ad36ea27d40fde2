import { pageMediaRegisters } from "@/canvas";
import { setBridgeTransport } from "@/native/bridge";
import { FakeBridge } from "@/test/fakeBridge";
import { pageScripts, SCRIPT_READ_LIMIT_BYTES } from "./pageScripts";

const WF = "wf-1000";
let bridge: FakeBridge;

beforeEach(async () => {
  bridge = new FakeBridge();
  setBridgeTransport(bridge.transport);
  await pageMediaRegisters.script.registerExternal(WF, { md5: "m1", ext: "md", path: "/w/scripts/m1.md", name: "第一集.md", size: 3 });
});

afterEach(() => setBridgeTransport(undefined));

describe("the tools' script files", () => {
  it("reads only the first 8 MiB of a script, so a huge file cannot end the page", async () => {
    bridge.handle("read_text_range", ({ len }) => "开".repeat(Math.min(Number(len), 4)));
    await expect(pageScripts.read(WF, "m1")).resolves.toBe("开开开开");
    expect(bridge.callsOf("read_text_range")).toEqual([{ path: "/w/scripts/m1.md", start: 0, len: 8_388_608 }]);
    expect(bridge.callsOf("read_text_file")).toEqual([]);
  });

  it("bounds what a read takes in an answer from below by half the bytes it reads", async () => {
    await pageMediaRegisters.script.registerExternal(WF, { md5: "huge", ext: "md", path: "/w/scripts/huge.md", name: "h.md", size: 2 ** 40 });
    expect([pageScripts.answerBytesAtLeast(WF, "m1"), pageScripts.answerBytesAtLeast(WF, "huge"), pageScripts.answerBytesAtLeast(WF, "other")]).toEqual([
      1,
      SCRIPT_READ_LIMIT_BYTES / 2,
      0,
    ]);
  });

  it("refuses a script the workflow does not hold, without asking the core", async () => {
    await expect(pageScripts.read(WF, "other")).rejects.toThrow();
    expect(bridge.calls.filter((c) => c.command.startsWith("read_"))).toEqual([]);
  });

  it("stores a new text under the current file's name and extension", async () => {
    bridge.answer("save_script_bytes", { md5: "m2", ext: "md", path: "/w/scripts/m2.md", name: "第一集.md", size: 6 });
    await expect(pageScripts.write(WF, "第二", { md5: "m1", ext: "md" })).resolves.toEqual({ md5: "m2", ext: "md" });
    await pageScripts.write(WF, "x", { md5: "unknown", ext: "txt" });
    expect(bridge.callsOf("save_script_bytes").map(({ ext, name }) => [ext, name])).toEqual([
      ["md", "第一集.md"],
      ["txt", "script.txt"],
    ]);
  });
});
