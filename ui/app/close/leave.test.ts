// @vitest-environment happy-dom
import { FakeBridge } from "@/test/fakeBridge";
import { setBridgeTransport } from "@/native/bridge";
import { canvasStore } from "@/canvas";
import { registerCanvasCloseGuard } from "./closeGuard";
import { answerCloseConfirmation, watchCloseConfirmation, type ConfirmationRequest } from "./confirmation";
import { leaveWorkflow } from "./leave";
import { provideTrackedTaskCount } from "./trackedTasks";

const WF = "wf-1";
const MD5 = "0123456789abcdef0123456789abcdef";
const imageNode = { id: "i", type: "image", position: { x: 0, y: 0 }, data: { image: { md5: MD5, ext: "png" } } };

let bridge: FakeBridge;
let shown: (ConfirmationRequest | null)[];
const guard = { flushSave: vi.fn(), takePendingSave: vi.fn(), saveNow: vi.fn(async () => {}) };
const stops: (() => void)[] = [];

beforeEach(() => {
  bridge = new FakeBridge("main");
  bridge.answer("read_clipboard_payload", null).answer("sweep_workflow_aux", { moved: 0, deleted: 0 });
  setBridgeTransport(bridge.transport);
  vi.clearAllMocks();
  shown = [];
  stops.push(watchCloseConfirmation((request) => shown.push(request)), registerCanvasCloseGuard(guard));
});

afterEach(() => {
  answerCloseConfirmation(false);
  for (const stop of stops.splice(0)) stop();
  provideTrackedTaskCount(() => 0);
  setBridgeTransport(undefined);
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("leaving the canvas for the home view", () => {
  it("without tasks flushes, saves and sweeps in the background, and leaves at once", async () => {
    canvasStore.getState().loadDocument({ nodes: [imageNode], edges: [] }, WF);
    const leave = vi.fn();
    await leaveWorkflow(WF, leave);
    expect(shown).toEqual([null]);
    expect(guard.flushSave).toHaveBeenCalledOnce();
    expect(leave).toHaveBeenCalledOnce();
    await settle();
    expect(guard.saveNow).toHaveBeenCalledWith({ workflowId: WF, document: { nodes: [expect.objectContaining({ id: "i" })], edges: [] } });
    expect(bridge.callsOf("sweep_workflow_aux")).toEqual([{ workflowId: WF, keepMd5s: [MD5] }]);
  });

  it("an empty canvas saves and sweeps nothing", async () => {
    canvasStore.getState().loadDocument({ nodes: [], edges: [] }, WF);
    await leaveWorkflow(WF, () => {});
    await settle();
    expect(guard.saveNow).not.toHaveBeenCalled();
    expect(bridge.calls).toEqual([]);
  });

  it("with two tracked tasks asks first; cancelling keeps the canvas", async () => {
    provideTrackedTaskCount(() => 2);
    const leave = vi.fn();
    const leaving = leaveWorkflow(WF, leave);
    expect(shown.at(-1)).toEqual({ kind: "leave", total: 2 });
    answerCloseConfirmation(false);
    await leaving;
    expect(leave).not.toHaveBeenCalled();
    expect(guard.flushSave).not.toHaveBeenCalled();
  });
});
