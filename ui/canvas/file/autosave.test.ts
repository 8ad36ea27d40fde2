import { FakeCanvasFiles, FakeMediaCommands, node, saved } from "../testSupport";
import { createCanvasStore } from "../store/canvasStore";
import { startCanvasAutosave, type CanvasSaveTarget } from "./autosave";
import { createMediaRegisters } from "./mediaRegisters";
import type { SavedCanvasDocument } from "./savedForm";
import type { WorkflowCover, WorkflowStats } from "./workflowStats";

class FakeIndex implements CanvasSaveTarget {
  readonly workflows = new Set(["wf-1", "wf-2"]);
  readonly refusals = new Map<string, string>();
  readonly saves: { workflowId: string; document: SavedCanvasDocument; async?: boolean }[] = [];
  readonly stats: { workflowId: string; stats: WorkflowStats; cover?: WorkflowCover }[] = [];
  asyncFails = false;

  hasWorkflow(workflowId: string) {
    return this.workflows.has(workflowId);
  }
  saveRefusal(workflowId: string) {
    return this.refusals.get(workflowId) ?? null;
  }
  saveWorkflow(workflowId: string, document: SavedCanvasDocument) {
    this.saves.push({ workflowId, document: JSON.parse(JSON.stringify(document)) });
  }
  async saveWorkflowAsync(workflowId: string, document: SavedCanvasDocument) {
    if (this.asyncFails) throw new Error("disk full");
    this.saves.push({ workflowId, document: JSON.parse(JSON.stringify(document)), async: true });
  }
  setWorkflowStats(workflowId: string, stats: WorkflowStats, cover: WorkflowCover | undefined) {
    this.stats.push({ workflowId, stats, cover });
  }
}

function setup() {
  const store = createCanvasStore();
  const files = new FakeCanvasFiles().open("wf-1", { "image-manifest": [] }).open("wf-2");
  const registers = createMediaRegisters({ files, commands: new FakeMediaCommands(), now: () => 0 });
  const index = new FakeIndex();
  const autosave = startCanvasAutosave({ store, target: index, registers });
  return { store, registers, index, autosave };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("canvas autosave", () => {
  it("saves once, 800 ms after the last of ten changes made 100 ms apart", () => {
    const { store, index } = setup();
    store.getState().loadDocument({ nodes: [node("a", "text", { content: "" })], edges: [] }, "wf-1");
    for (let i = 1; i <= 10; i++) {
      vi.advanceTimersByTime(100);
      store.getState().updateNodeData("a", { content: String(i) });
    }
    vi.advanceTimersByTime(799);
    expect(index.saves).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(index.saves).toHaveLength(1);
    expect(index.saves[0]!.document.nodes[0]!.data!.content).toBe("10");
    vi.advanceTimersByTime(5000);
    expect(index.saves).toHaveLength(1);
  });

  it("lets the file lag at most 5 s behind changes that keep coming faster than the delay", () => {
    const { store, index } = setup();
    store.getState().loadDocument({ nodes: [node("a", "text", { content: "" })], edges: [] }, "wf-1");
    const contents = () => index.saves.map((s) => s.document.nodes[0]!.data!.content);
    // An agent run changing the canvas every half second, for 12 s.
    for (let i = 1; i <= 24; i++) {
      vi.advanceTimersByTime(500);
      store.getState().updateNodeData("a", { content: String(i) });
    }
    // Saved 5 s after the load, and 5 s after the first change that the save did not hold.
    expect(contents()).toEqual(["9", "19"]);
    vi.advanceTimersByTime(799);
    expect(index.saves).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(contents()).toEqual(["9", "19", "24"]);
  });

  it("saves an opened and untouched workflow once", () => {
    const { store, index } = setup();
    store.getState().loadDocument({ nodes: [], edges: [] }, "wf-1");
    vi.advanceTimersByTime(800);
    expect(index.saves.map((s) => s.workflowId)).toEqual(["wf-1"]);
  });

  it("writes nothing on flushSave without a pending change, and at once with one", () => {
    const { store, index, autosave } = setup();
    autosave.flushSave();
    expect(index.saves).toHaveLength(0);
    store.getState().loadDocument({ nodes: [node("a")], edges: [] }, "wf-1");
    autosave.flushSave();
    expect(index.saves).toHaveLength(1);
    vi.advanceTimersByTime(800);
    expect(index.saves).toHaveLength(1);
  });

  it.each<[string, (index: FakeIndex) => void, string | undefined]>([
    ["that left the index", (index) => index.workflows.delete("wf-1"), undefined],
    ["whose shown document did not come from its file", (index) => index.refusals.set("wf-1", "画布文件未打开: wf-1"), "画布文件未打开: wf-1"],
  ])("writes neither document nor statistics of a workflow %s", async (_name, leave, refusal) => {
    const { store, index, autosave } = setup();
    store.getState().loadDocument({ nodes: [node("a")], edges: [] }, "wf-1");
    leave(index);
    vi.advanceTimersByTime(800);
    store.getState().addNode(node("b"));
    const flushed = await autosave.flushSaveAsync().then(
      () => undefined,
      (error: unknown) => error,
    );
    expect(flushed).toBe(refusal);
    expect(index.saves).toEqual([]);
    expect(index.stats).toEqual([]);
  });

  it("keeps the generating flag out of the file", () => {
    const { store, index } = setup();
    store.getState().loadDocument({ nodes: [node("i", "image")], edges: [] }, "wf-1");
    store.getState().setDataUntracked("i", { generating: true });
    vi.advanceTimersByTime(800);
    expect(index.saves[0]!.document.nodes[0]!.data).not.toHaveProperty("generating");
  });

  it("updates reference counts, statistics and cover with each save", async () => {
    const { store, index, registers } = setup();
    await registers.image.registerExternal("wf-1", saved("aa"));
    store.getState().loadDocument({ nodes: [node("i", "image", { image: { md5: "aa", ext: "png" } }), node("t")], edges: [] }, "wf-1");
    vi.advanceTimersByTime(800);
    expect(registers.image.getManifest("wf-1")[0]!.refs).toEqual(["i"]);
    expect(index.stats).toHaveLength(1);
    expect(index.stats[0]).toMatchObject({
      workflowId: "wf-1",
      stats: { nodes: 2, edges: 0, images: 1, videos: 0, audios: 0, cv: 1 },
      cover: { md5: "aa", path: "/data/aa.png", kind: "image" },
    });
  });

  it("never writes one workflow's canvas into another's file when the shown workflow changes", () => {
    const { store, index } = setup();
    store.getState().loadDocument({ nodes: [node("one")], edges: [] }, "wf-1");
    store.getState().addNode(node("one-more"));
    store.getState().loadDocument({ nodes: [node("two")], edges: [] }, "wf-2");
    expect(index.saves.map((s) => [s.workflowId, s.document.nodes.map((n) => n.id)])).toEqual([["wf-1", ["one", "one-more"]]]);
    vi.advanceTimersByTime(800);
    expect(index.saves.map((s) => [s.workflowId, s.document.nodes.map((n) => n.id)])).toEqual([
      ["wf-1", ["one", "one-more"]],
      ["wf-2", ["two"]],
    ]);
  });

  it("saves a pending change with the file written at once when asked, and reports a failure", async () => {
    const { store, index, autosave } = setup();
    store.getState().loadDocument({ nodes: [node("a")], edges: [] }, "wf-1");
    await autosave.flushSaveAsync();
    expect(index.saves).toMatchObject([{ workflowId: "wf-1", async: true }]);
    expect(autosave.hasPendingSave()).toBe(false);

    store.getState().addNode(node("b"));
    index.asyncFails = true;
    await expect(autosave.flushSaveAsync()).rejects.toThrow("disk full");
  });

  it("counts the view's appearance as a change and stops following the store when stopped", () => {
    const { store, index, autosave } = setup();
    store.getState().loadDocument({ nodes: [], edges: [] }, "wf-1");
    autosave.flushSave();
    autosave.markChanged();
    vi.advanceTimersByTime(800);
    expect(index.saves).toHaveLength(2);
    autosave.stop();
    store.getState().addNode(node("x"));
    vi.advanceTimersByTime(800);
    expect(index.saves).toHaveLength(2);
  });
});
