import { FakeBridge } from "@/test/fakeBridge";
import { setBridgeTransport } from "@/native/bridge";
import { collectKeepMd5s } from "./keepList";
import { runAuxSweep } from "./sweep";

const A = "0123456789abcdef0123456789abcdef";
const B = "fedcba9876543210fedcba9876543210";

describe("collectKeepMd5s", () => {
  it.each([
    ["a capital hex text in an unrelated field", { data: { note: A.toUpperCase() } }, [A]],
    ["a media reference and a list of images", { image: { md5: A }, images: [{ md5: B }] }, [A, B]],
    ["the stem of a pasted node's source path", { __srcPath: `C:\\data\\images\\${A.toUpperCase()}.png` }, [A]],
    ["a source path stem cut at its first dot", { __srcPath: `/d/${B}.thumb.png` }, [B]],
    ["a source path that names no md5", { __srcPath: "/d/photo.png" }, []],
    ["texts of other lengths, hex-like numbers and non-hex letters", ["abc", A + "0", A.replace("a", "g"), 1234, true, null], []],
  ])("%s", (_name, value, expected) => {
    const keep = new Set<string>();
    collectKeepMd5s(value, keep);
    expect([...keep].sort()).toEqual([...expected].sort());
  });

  it("walks a deep document without recursion", () => {
    let deep: unknown = { md5: A };
    for (let i = 0; i < 50_000; i++) deep = [deep];
    const keep = new Set<string>();
    collectKeepMd5s(deep, keep);
    expect(keep).toEqual(new Set([A]));
  });
});

describe("runAuxSweep", () => {
  let bridge: FakeBridge;
  const document = { nodes: [{ id: "i", data: { image: { md5: A, ext: "png" } } }], edges: [] };

  beforeEach(() => {
    bridge = new FakeBridge("main");
    bridge.answer("sweep_workflow_aux", { moved: 0, deleted: 0 });
    setBridgeTransport(bridge.transport);
  });
  afterEach(() => setBridgeTransport(undefined));

  it("keeps the media of nodes copied to the clipboard", async () => {
    const payload = { version: 2, nodes: [{ data: { image: { md5: B.toUpperCase() } } }] };
    bridge.answer("read_clipboard_payload", JSON.stringify(payload));
    await runAuxSweep("wf-1", document);
    const [call] = bridge.callsOf("sweep_workflow_aux");
    expect(call!.workflowId).toBe("wf-1");
    expect((call!.keepMd5s as string[]).sort()).toEqual([A, B].sort());
  });

  it("sweeps with the document's media alone when the payload is not JSON", async () => {
    bridge.answer("read_clipboard_payload", "not json");
    await runAuxSweep("wf-1", document);
    expect(bridge.callsOf("sweep_workflow_aux")).toEqual([{ workflowId: "wf-1", keepMd5s: [A] }]);
  });

  it("does not sweep when the clipboard cannot be read", async () => {
    bridge.fail("read_clipboard_payload", "打开剪贴板失败");
    await expect(runAuxSweep("wf-1", document)).rejects.toBe("打开剪贴板失败");
    expect(bridge.callsOf("sweep_workflow_aux")).toEqual([]);
  });

  it.each([
    ["an empty canvas", "wf-1", { nodes: [], edges: [] }],
    ["no workflow id", "", document],
  ])("does nothing for %s", async (_name, workflowId, doc) => {
    await runAuxSweep(workflowId, doc);
    expect(bridge.calls).toEqual([]);
  });
});
