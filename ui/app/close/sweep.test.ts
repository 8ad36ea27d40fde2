import { FakeBridge } from "@/test/fakeBridge";
import { setBridgeTransport } from "@/native/bridge";
import { runAuxSweep } from "./sweep";

const A = "0123456789abcdef0123456789abcdef";
const B = "fedcba9876543210fedcba9876543210";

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
