// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore, pageMediaRegisters, pagePendingMedia, pageWaveforms, useCanvasStore, type Waveform } from "@/canvas";
import { AudioNodeBody } from "./components/AudioNodeBody";

// Nodes are shown in detail, so their waveform is loaded, unless a test says otherwise.
const detail = vi.hoisted(() => ({ shown: true }));
vi.mock("../detail", async (original) => ({ ...(await original<object>()), useNodeDetail: () => detail.shown }));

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
  return node ? <AudioNodeBody id={id} type="audio" data={node.data} selected={node.selected === true} /> : null;
}

/** The workflow's canvas view, which stays while its nodes come and go. */
function canvasView(): HTMLElement {
  const shown = document.querySelector<HTMLElement>('.canvas-view[data-canvas-workflow="wf"]');
  if (shown) return shown;
  const view = document.createElement("div");
  view.className = "canvas-view";
  view.dataset.canvasWorkflow = "wf";
  return document.body.appendChild(view);
}

/** Draws the node as the canvas does while it is in view; answers its undrawing. */
function draw(id: string): () => void {
  return render(
    <ReactFlowProvider>
      <NodeFromStore id={id} />
    </ReactFlowProvider>,
    { container: canvasView().appendChild(document.createElement("div")) },
  ).unmount;
}

function show(id: string, { pending = false, selected = false } = {}) {
  const node = { id, type: "audio", position: { x: 0, y: 0 }, selected, data: { label: "旁白", audio: null } };
  canvasStore.getState().loadDocument({ nodes: [node], edges: [] }, "wf");
  if (pending) pagePendingMedia.set(id, { url: null, status: "saving", startedAt: Date.now() });
  return draw(id);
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
  detail.shown = true;
});

describe("the audio node's saving overlay", () => {
  it.each([
    ["the waveform arrives", (settle: ReturnType<typeof deferWaveform>) => settle.resolve(WAVEFORM), false],
    ["the waveform cannot be made", (settle: ReturnType<typeof deferWaveform>) => settle.reject("找不到音频文件"), true],
  ])("after an import, stays up until %s", async (_case, settle, failed) => {
    const id = `imported-${failed}`;
    const answer = deferWaveform();
    show(id, { pending: true });
    expect(overlayShown()).toBe(true);
    await stored(id);
    expect(overlayShown()).toBe(true);
    expect(screen.getByRole("status").textContent).toMatch(/^上传中… \ds$/);
    await act(async () => settle(answer));
    expect(overlayShown()).toBe(false);
    expect(screen.queryByText("解析失败") !== null).toBe(failed);
  });

  it("ends once the file is stored when the node is not shown in detail, which makes no waveform", async () => {
    detail.shown = false;
    deferWaveform();
    show("far", { pending: true });
    expect(overlayShown()).toBe(true);
    await stored("far");
    expect(overlayShown()).toBe(false);
    expect(pageWaveforms.readOrCompute).not.toHaveBeenCalled();
  });

  it("is not shown for audio that came without an import or upload in the node", async () => {
    deferWaveform();
    show("loaded");
    await stored("loaded");
    expect(overlayShown()).toBe(false);
  });
});

describe("a Space tap on the selected audio node", () => {
  it.each([
    ["plays it", false],
    ["types a blank, and plays nothing, while its title is edited", true],
  ])("%s", async (_case, editingTitle) => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    const id = `space-${editingTitle}`;
    deferWaveform();
    show(id, { selected: true });
    await stored(id);
    let target: Element = document.body;
    if (editingTitle) {
      fireEvent.doubleClick(screen.getByText("旁白"));
      target = screen.getByPlaceholderText("输入标题");
    }
    const typed = fireEvent.keyDown(target, { key: " ", code: "Space" });
    fireEvent.keyUp(target, { key: " ", code: "Space" });
    expect(typed).toBe(editingTitle);
    expect(play).toHaveBeenCalledTimes(editingTitle ? 0 : 1);
  });

  it("plays it when the tap comes right after the click that selected it, before the node is drawn selected", async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    deferWaveform();
    show("just-selected");
    await stored("just-selected");
    // Within one act(), React draws nothing until the tap has been heard.
    await act(async () => {
      canvasStore.getState().applyNodeChanges([{ type: "select", id: "just-selected", selected: true }]);
      for (const type of ["keydown", "keyup"]) document.body.dispatchEvent(new KeyboardEvent(type, { key: " ", code: "Space", bubbles: true }));
    });
    expect(play).toHaveBeenCalledTimes(1);
  });
});

describe("pressing the waveform", () => {
  it.each([
    ["seeks to the pointer's share of the duration", 100, "0:25 / 1:40"],
    ["seeks nowhere while the duration is unknown", 0, "0:00 / 0:00"],
  ])("%s", async (_case, duration, shown) => {
    const id = `seek-${duration}`;
    const answer = deferWaveform();
    show(id);
    await stored(id);
    await act(async () => answer.resolve({ ...WAVEFORM, duration }));
    const area = document.querySelector(".audio-node__wave")!;
    vi.spyOn(area, "getBoundingClientRect").mockReturnValue(DOMRect.fromRect({ x: 100, y: 0, width: 200, height: 40 }));
    fireEvent.pointerDown(area, { button: 0, pointerId: 1, clientX: 150 });
    fireEvent.pointerUp(area, { button: 0, pointerId: 1, clientX: 150 });
    expect(screen.getByText(/ \/ /).textContent).toBe(shown);
  });
});

describe("the node's audio element", () => {
  it("takes its source only when played, starting where the player stood", async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    const answer = deferWaveform();
    show("element");
    await stored("element");
    await act(async () => answer.resolve({ ...WAVEFORM, duration: 100 }));
    const audio = () => document.querySelector("audio")!;
    expect(audio().hasAttribute("src")).toBe(false);

    const area = document.querySelector(".audio-node__wave")!;
    vi.spyOn(area, "getBoundingClientRect").mockReturnValue(DOMRect.fromRect({ x: 0, y: 0, width: 200, height: 40 }));
    fireEvent.pointerDown(area, { button: 0, pointerId: 1, clientX: 50 });
    fireEvent.pointerUp(area, { button: 0, pointerId: 1, clientX: 50 });
    fireEvent.click(screen.getByRole("button", { name: "播放" }));
    expect(audio().getAttribute("src")).toContain("m1");
    expect([play.mock.instances[0], audio().currentTime]).toEqual([audio(), 25]);
  });

  it("plays on while the canvas does not draw its node, which takes the same element back", async () => {
    const answer = deferWaveform();
    const undraw = show("kept");
    await stored("kept");
    await act(async () => answer.resolve({ ...WAVEFORM, duration: 100 }));
    fireEvent.click(screen.getByRole("button", { name: "播放" }));
    await act(async () => {});
    const playing = document.querySelector<HTMLAudioElement>(".audio-node audio")!;
    expect(playing.paused).toBe(false);

    undraw();
    await act(async () => {});
    expect([playing.isConnected, playing.paused, playing.getAttribute("src")]).toEqual([true, false, expect.stringContaining("m1")]);

    draw("kept");
    expect(document.querySelectorAll("audio")).toHaveLength(1);
    expect(document.querySelector(".audio-node audio")).toBe(playing);
    expect(screen.getByRole("button", { name: "暂停" })).toBeTruthy();
    act(() => canvasStore.getState().removeNodes(["kept"]));
  });

  it.each([
    ["stopped away from its start, comes back there", 40, "0:40 / 1:40"],
    ["deleted while it plays, stops", null, null],
    ["its canvas is left while it plays, stops", "home", null],
  ] as const)("let go of when %s", async (_case, pausedAt, shown) => {
    const id = `let-go-${String(pausedAt)}`;
    const answer = deferWaveform();
    const undraw = show(id);
    await stored(id);
    await act(async () => answer.resolve({ ...WAVEFORM, duration: 100 }));
    fireEvent.click(screen.getByRole("button", { name: "播放" }));
    await act(async () => {});
    const element = document.querySelector<HTMLAudioElement>(".audio-node audio")!;
    if (typeof pausedAt === "number") {
      element.pause();
      element.currentTime = pausedAt;
    } else if (pausedAt === "home") canvasView().remove();
    else act(() => canvasStore.getState().removeNodes([id]));

    undraw();
    await act(async () => {});
    expect([element.isConnected, element.paused, element.hasAttribute("src")]).toEqual([false, true, false]);
    if (shown === null) return;
    draw(id);
    await act(async () => {});
    expect(screen.getByText(/ \/ /).textContent).toBe(shown);
  });
});
