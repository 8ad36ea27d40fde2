import { act, cleanup, render, screen } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore, pageMediaRegisters, pagePendingMedia, pageWaveforms, useCanvasStore, type Waveform } from "@/canvas";
import { AudioNodeBody } from "./components/AudioNodeBody";

// Every node here is shown in detail, so its waveform is loaded.
vi.mock("../detail", async (original) => ({ ...(await original<object>()), useNodeDetail: () => true }));

const WAVEFORM: Waveform = { md5: "m1", duration: 3, sampleRate: 44100, peaks: Array.from({ length: 150 }, () => 0.5) };

/** A waveform answer the test settles. */
function deferWaveform() {
  let settle!: { resolve: (waveform: Waveform) => void; reject: (error: unknown) => void };
  const answer = new Promise<Waveform>((resolve, reject) => (settle = { resolve, reject }));
  vi.spyOn(pageWaveforms, "readOrCompute").mockReturnValue(answer);
  return settle;
}

function NodeFromStore({ id }: { id: string }) {
  const node = useCanvasStore((state) => state.nodes.find((n) => n.id === id));
  return node ? <AudioNodeBody id={id} type="audio" data={node.data} selected={false} /> : null;
}

function show(id: string, pending: boolean) {
  canvasStore.getState().loadDocument({ nodes: [{ id, type: "audio", position: { x: 0, y: 0 }, data: { label: "旁白", audio: null } }], edges: [] }, "wf");
  if (pending) pagePendingMedia.set(id, { url: null, status: "saving", startedAt: Date.now() });
  render(
    <ReactFlowProvider>
      <NodeFromStore id={id} />
    </ReactFlowProvider>,
  );
}

/** The import finishes: the entry goes and the stored file is written into the node. */
async function stored(id: string) {
  await act(async () => {
    await pageMediaRegisters.audio.registerExternal("wf", { md5: "m1", ext: "wav", path: "/d/m1.wav", name: "旁白.wav", size: 10 });
    pagePendingMedia.remove(id);
    canvasStore.getState().setDataUntracked(id, { audio: { md5: "m1", ext: "wav" } });
  });
}

const overlayShown = () => screen.queryByRole("status") !== null;

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the audio node's saving overlay", () => {
  it.each([
    ["the waveform arrives", (settle: ReturnType<typeof deferWaveform>) => settle.resolve(WAVEFORM), false],
    ["the waveform cannot be made", (settle: ReturnType<typeof deferWaveform>) => settle.reject("找不到音频文件"), true],
  ])("after an import, stays up until %s", async (_case, settle, failed) => {
    const id = `imported-${failed}`;
    const answer = deferWaveform();
    show(id, true);
    expect(overlayShown()).toBe(true);
    await stored(id);
    expect(overlayShown()).toBe(true);
    expect(screen.getByRole("status").textContent).toMatch(/^上传中… \ds$/);
    await act(async () => settle(answer));
    expect(overlayShown()).toBe(false);
    expect(screen.queryByText("解析失败") !== null).toBe(failed);
  });

  it("is not shown for audio that came without an import or upload in the node", async () => {
    deferWaveform();
    show("loaded", false);
    await stored("loaded");
    expect(overlayShown()).toBe(false);
  });
});
