// @vitest-environment happy-dom
import { FakeBridge } from "@/test/fakeBridge";
import { setBridgeTransport } from "@/native/bridge";
import { flushStores } from "@/persistence";
import { showToast } from "@/widgets";
import { registerCanvasCloseGuard, type CanvasCloseGuard, type PendingCloseSave } from "./closeGuard";
import { handleWindowCloseRequests, requestWindowClose } from "./closeWindow";
import { answerCloseConfirmation, watchCloseConfirmation, type ConfirmationRequest } from "./confirmation";
import { WINDOW_CLOSE_REQUESTED_EVENT } from "@/native";

vi.mock("@/persistence", () => ({ flushStores: vi.fn() }));
vi.mock("@/widgets", () => ({ showToast: vi.fn() }));
vi.mock("@/canvas", async () => ({ setWindowClosing: vi.fn(), collectKeepMd5s: (await import("@/canvas/model/keepList")).collectKeepMd5s }));

const WF = "wf-1700000000000";
const MD5 = "0123456789abcdef0123456789abcdef";
const pendingSave: PendingCloseSave = {
  workflowId: WF,
  document: { nodes: [{ id: "i", type: "image", position: { x: 0, y: 0 }, data: { image: { md5: MD5, ext: "png" } } }], edges: [] },
};

let bridge: FakeBridge;
let shown: ConfirmationRequest[];
let stopWatching: () => void;
let unguard: () => void = () => {};

function canvasGuard(pending: PendingCloseSave | null, saveNow = vi.fn(async () => {})): CanvasCloseGuard {
  let held = pending;
  return {
    flushSave: vi.fn(),
    takePendingSave: () => {
      const taken = held;
      held = null;
      return taken;
    },
    saveNow,
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  bridge = new FakeBridge("wf-1700000000000");
  bridge.answer("plugin:window|destroy", null).answer("read_clipboard_payload", null);
  bridge.answer("sweep_workflow_aux", { moved: 0, deleted: 0 });
  setBridgeTransport(bridge.transport);
  vi.mocked(flushStores).mockReset().mockResolvedValue(undefined);
  vi.mocked(showToast).mockReset();
  shown = [];
  stopWatching = watchCloseConfirmation((request) => request && shown.push(request));
});

afterEach(() => {
  stopWatching();
  unguard();
  answerCloseConfirmation(false);
  setBridgeTransport(undefined);
  vi.useRealTimers();
});

const destroyed = () => bridge.callsOf("plugin:window|destroy").length;

/** Presses close with this canvas shown and answers the dialog; `closing` ends with the close flow. */
async function closeAnswering(guard: CanvasCloseGuard, yes: boolean): Promise<{ closing: Promise<void> }> {
  unguard = registerCanvasCloseGuard(guard);
  const closing = requestWindowClose();
  await vi.advanceTimersByTimeAsync(0);
  answerCloseConfirmation(yes);
  return { closing };
}

describe("closing a window that shows a canvas", () => {
  it("asks once for two presses, then saves, flushes, sweeps and destroys", async () => {
    const saveNow = vi.fn(async () => {});
    unguard = registerCanvasCloseGuard(canvasGuard(pendingSave, saveNow));

    const first = requestWindowClose();
    const second = requestWindowClose();
    await vi.advanceTimersByTimeAsync(0);
    expect(shown).toEqual([{ kind: "close", total: 0 }]);

    answerCloseConfirmation(true);
    await Promise.all([first, second]);
    expect(saveNow).toHaveBeenCalledWith(pendingSave);
    expect(flushStores).toHaveBeenCalledTimes(1);
    expect(bridge.callsOf("sweep_workflow_aux")).toEqual([{ workflowId: WF, keepMd5s: [MD5] }]);
    expect(destroyed()).toBe(1);
  });

  it("keeps the window when the dialog is cancelled, and asks again at the next press", async () => {
    await (await closeAnswering(canvasGuard(pendingSave), false)).closing;
    expect(destroyed()).toBe(0);
    expect(flushStores).not.toHaveBeenCalled();

    void requestWindowClose();
    await vi.advanceTimersByTimeAsync(0);
    expect(shown).toHaveLength(2);
  });

  it("destroys the window 3 s into a sweep that has not finished", async () => {
    bridge.handle("sweep_workflow_aux", () => new Promise(() => {}));
    const { closing } = await closeAnswering(canvasGuard(pendingSave), true);

    await vi.advanceTimersByTimeAsync(2_999);
    expect(bridge.callsOf("sweep_workflow_aux")).toHaveLength(1);
    expect(destroyed()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await closing;
    expect(destroyed()).toBe(1);
  });

  it("without an unsaved edit flushes the stores and sweeps nothing", async () => {
    await (await closeAnswering(canvasGuard(null), true)).closing;
    expect(flushStores).toHaveBeenCalledTimes(1);
    expect(bridge.callsOf("read_clipboard_payload")).toEqual([]);
    expect(destroyed()).toBe(1);
  });

  it("warns once when the last save and the flush fail, and still sweeps and destroys", async () => {
    vi.mocked(flushStores).mockRejectedValue("disk full");
    await (await closeAnswering(canvasGuard(pendingSave, vi.fn(async () => Promise.reject("disk full"))), true)).closing;
    expect(showToast).toHaveBeenCalledExactlyOnceWith("warning", "关闭前最后一次保存失败,可能有改动未落盘");
    expect(bridge.callsOf("sweep_workflow_aux")).toHaveLength(1);
    expect(destroyed()).toBe(1);
  });

  it("reports a refused destroy and can be closed again", async () => {
    bridge.fail("plugin:window|destroy", "denied");
    await (await closeAnswering(canvasGuard(null), true)).closing;
    expect(showToast).toHaveBeenCalledWith("error", "关闭程序失败,请重试");

    void requestWindowClose();
    await vi.advanceTimersByTimeAsync(0);
    expect(shown).toHaveLength(2);
  });
});

describe("closing a window without a canvas", () => {
  it("waits for the pending store writes, then destroys without a dialog", async () => {
    let written: () => void = () => {};
    vi.mocked(flushStores).mockReturnValue(new Promise<void>((resolve) => (written = resolve)));
    const closing = requestWindowClose();
    await vi.advanceTimersByTimeAsync(500);
    expect(destroyed()).toBe(0);
    written();
    await closing;
    expect(destroyed()).toBe(1);
    expect(shown).toEqual([]);
  });

  it("destroys after 3 s when the writes do not finish", async () => {
    vi.mocked(flushStores).mockReturnValue(new Promise(() => {}));
    const closing = requestWindowClose();
    await vi.advanceTimersByTimeAsync(2_999);
    expect(destroyed()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await closing;
    expect(destroyed()).toBe(1);
  });

  it("takes the shell's close request on every application page", async () => {
    const stop = handleWindowCloseRequests();
    bridge.emit(WINDOW_CLOSE_REQUESTED_EVENT, null);
    await vi.advanceTimersByTimeAsync(0);
    expect(flushStores).toHaveBeenCalledTimes(1);
    expect(destroyed()).toBe(1);
    stop();
    expect(bridge.listenerCount(WINDOW_CLOSE_REQUESTED_EVENT)).toBe(0);
  });
});
