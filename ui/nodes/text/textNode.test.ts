// @vitest-environment happy-dom
import { FakeStoreBus, watchToasts } from "../../test";
import { loadStoresPage } from "../../test/loadPage";
import { blockFormIndex } from "../../test/blockIndexWriter";
import { createCanvasStore } from "@/canvas";
import { downloadFileName, editingRefusal, EDIT_LIMIT_MESSAGE } from "./model/textEditing";
import { createStyleBurst, STYLE_BURST_MS } from "./store/styleBurst";
import { parseBlockIndex } from "../largeText";

const WF = "wf-1700000000000";
const FILE = `canvases/${WF}/canvas.json`;
const scriptEntry = { md5: "s1", ext: "txt", path: "/d/s1.txt", name: "剧本.txt", size: 3, refs: [], createdAt: 1 };
const textNode = { id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "剧本", kind: "script", script: { md5: "s1", ext: "txt" } } };
const saved = (md5: string) => ({ md5, ext: "txt", path: `/d/${md5}.txt`, name: "剧本.txt", size: 3 });

async function openWorkflow() {
  const bus = new FakeStoreBus();
  bus.seedFile("parvel2-workflows.json", { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
  bus.seedFile(FILE, { data: { nodes: [textNode], edges: [] }, "script-manifest": [scriptEntry] });
  const bridge = bus.connect();
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  const canvas = await import("@/canvas");
  await canvas.openWorkflowInCanvas(WF);
  const text = await import("./index");
  const loaded = await import("./store/loadedTexts");
  loaded.rememberLoadedText("t", "s1", "abc");
  const script = () => canvas.canvasStore.getState().nodes[0]!.data.script;
  return { bus, bridge, commit: (value: string) => text.openTextEditSession(WF, "t", "abc").close(value), script, store: canvas.canvasStore, text };
}

describe("committing a file-backed text", () => {
  it.each<[string, string, ((bridge: import("../../test").FakeBridge) => void) | null, string, string | null]>([
    ["unchanged text calls nothing", "abc", null, "s1", null],
    ["changed text names the new file", "abcd", (b) => void b.answer("save_script_bytes", saved("s2")), "s2", null],
    ["a text with the same MD5 changes nothing", "abc ", (b) => void b.answer("save_script_bytes", saved("s1")), "s1", null],
  ])("%s", async (_name, value, answer, md5, toast) => {
    const { bridge, commit, script, store } = await openWorkflow();
    answer?.(bridge);
    const toasts = watchToasts();
    const steps = store.getState().pastStates.length;
    await commit(value);
    expect(script()).toMatchObject({ md5 });
    expect(bridge.callsOf("save_script_bytes")).toHaveLength(answer ? 1 : 0);
    expect(store.getState().pastStates.length).toBe(steps + (md5 === "s1" ? 0 : 1));
    expect(toasts().map((t) => t.title)).toEqual(toast ? [toast] : []);
  });

  it("saves one at a time, the last commit deciding", async () => {
    const { bridge, commit, script } = await openWorkflow();
    const releases: (() => void)[] = [];
    let n = 1;
    bridge.handle("save_script_bytes", () => new Promise((resolve) => releases.push(() => resolve(saved(`s${++n}`)))));
    const until = async (done: () => boolean) => {
      while (!done()) await new Promise((r) => setTimeout(r, 0));
    };
    void commit("one");
    void commit("two");
    const allSaved = commit("three");
    await until(() => releases.length === 1);
    expect(bridge.callsOf("save_script_bytes")).toHaveLength(1);
    releases.shift()!();
    await until(() => releases.length === 1);
    releases.shift()!();
    await allSaved;
    const sent = bridge.callsOf("save_script_bytes").map((args) => new TextDecoder().decode(args.bytes as Uint8Array));
    expect(sent).toEqual(["one", "three"]);
    expect(script()).toMatchObject({ md5: "s3" });
  });
});

describe("an editing session of a file-backed text", () => {
  /** Each save answers a new file named after the text saved; the original text is "s1"'s. */
  async function openSession() {
    const opened = await openWorkflow();
    const md5Of = (text: string) => (text === "abc" ? "s1" : `s-${text}`);
    opened.bridge.handle("save_script_bytes", ({ bytes }) => saved(md5Of(new TextDecoder().decode(bytes as Uint8Array))));
    const steps = () => opened.store.getState().pastStates.length;
    return { ...opened, steps, session: opened.text.openTextEditSession(WF, "t", "abc") };
  }

  it("names each draft's file unrecorded, and the session is one undo step", async () => {
    const { session, script, steps, store } = await openSession();
    session.draft("abcd");
    await vi.waitFor(() => expect(script()).toMatchObject({ md5: "s-abcd" }));
    session.draft("abcde");
    await vi.waitFor(() => expect(script()).toMatchObject({ md5: "s-abcde" }));
    expect(steps()).toBe(0);
    await session.close("abcdef");
    expect(script()).toMatchObject({ md5: "s-abcdef" });
    expect(steps()).toBe(1);
    store.getState().undo();
    expect(script()).toMatchObject({ md5: "s1" });
  });

  it("goes back to its file and records nothing when the text is typed and taken back", async () => {
    const { bridge, session, script, steps } = await openSession();
    session.draft("abcd");
    await vi.waitFor(() => expect(script()).toMatchObject({ md5: "s-abcd" }));
    await session.close("abc");
    expect(script()).toMatchObject({ md5: "s1" });
    expect(steps()).toBe(0);
    expect(bridge.callsOf("save_script_bytes")).toHaveLength(2);
  });

  it("stores no emptied text: its drafts pass untold, and closing makes the node an empty inline text, one undo step from its file", async () => {
    const { bridge, session, script, steps, store } = await openSession();
    bridge.fail("save_script_bytes", "文本数据为空");
    const toasts = watchToasts();
    session.draft("");
    await session.close("");
    expect(bridge.callsOf("save_script_bytes")).toHaveLength(0);
    expect(toasts()).toEqual([]);
    expect(store.getState().nodes[0]!.data).toMatchObject({ script: undefined, content: "" });
    expect(steps()).toBe(1);
    store.getState().undo();
    expect(script()).toMatchObject({ md5: "s1" });
  });

  it("keeps the last draft that landed when later saves fail, told once while typing and again on closing", async () => {
    const { bridge, session, script, steps, store } = await openSession();
    session.draft("abcd");
    await vi.waitFor(() => expect(script()).toMatchObject({ md5: "s-abcd" }));
    bridge.fail("save_script_bytes", "磁盘已满");
    const toasts = watchToasts();
    const failed = (count: number) => vi.waitFor(() => expect(bridge.callsOf("save_script_bytes")).toHaveLength(count));
    session.draft("abcde");
    await failed(2);
    session.draft("abcdef");
    await failed(3);
    await session.close("abcdefg");
    const told = "文本保存失败，这次修改没有写进文件：磁盘已满";
    expect(toasts().map((t) => t.title)).toEqual([told, told]);
    expect(script()).toMatchObject({ md5: "s-abcd" });
    expect(steps()).toBe(1);
    store.getState().undo();
    expect(script()).toMatchObject({ md5: "s1" });
  });
});

describe("the files an editing session's drafts leave", () => {
  const md5Of = (text: string) => (text === "abc" ? "s1" : `${text.length.toString(16).padStart(4, "0")}${"e".repeat(28)}`);

  /**
   * Each save answers a new file named by the length of the text saved; a deletion records which
   * file the canvas file named on disk at that moment.
   */
  async function openSession(clipboard: string | null = null) {
    const opened = await openWorkflow();
    const canvas = await import("@/canvas");
    canvas.setWorkflowIndexSaves(await import("@/workflows"));
    canvas.startPageAutosave();
    const { bus, bridge } = opened;
    bridge.handle("save_script_bytes", ({ bytes }) => saved(md5Of(new TextDecoder().decode(bytes as Uint8Array))));
    bridge.answer("read_clipboard_payload", clipboard);
    const deleted: { md5: string; namedOnDisk: unknown }[] = [];
    bridge.handle("delete_script_file", ({ md5 }) => {
      const data = bus.savedValue(FILE, "data") as { nodes: { data: { script?: { md5: string } } }[] } | undefined;
      deleted.push({ md5: String(md5), namedOnDisk: data?.nodes[0]?.data.script?.md5 });
      return null;
    });
    const session = opened.text.openTextEditSession(WF, "t", "abc");
    const landed = async (text: string) => {
      session.draft(text);
      await vi.waitFor(() => expect(opened.script()).toMatchObject({ md5: md5Of(text) }));
    };
    return { ...opened, deleted, session, landed };
  }

  it("deletes a draft's file once the next has landed and the canvas file names it, never the file the session began from", async () => {
    const { deleted, landed, session, script } = await openSession();
    await landed("abcd");
    await landed("abcde");
    await vi.waitFor(() => expect(deleted).toEqual([{ md5: md5Of("abcd"), namedOnDisk: md5Of("abcde") }]));
    await session.close("abcdef");
    expect(script()).toMatchObject({ md5: md5Of("abcdef") });
    expect(deleted).toEqual([
      { md5: md5Of("abcd"), namedOnDisk: md5Of("abcde") },
      { md5: md5Of("abcde"), namedOnDisk: md5Of("abcdef") },
    ]);
  });

  it("deletes every draft's file when the text is typed and taken back", async () => {
    const { deleted, landed, session, script } = await openSession();
    await landed("abcd");
    await session.close("abc");
    expect(script()).toMatchObject({ md5: "s1" });
    expect(deleted).toEqual([{ md5: md5Of("abcd"), namedOnDisk: "s1" }]);
  });

  it.each<[string, (store: import("@/canvas").CanvasStore) => void, string | null]>([
    ["another node names it", (store) => store.getState().addNode({ id: "o", type: "text", position: { x: 0, y: 0 }, data: { kind: "script", script: { md5: md5Of("abcd"), ext: "txt" } } }), null],
    ["a copied payload names it", () => {}, JSON.stringify({ nodes: [{ data: { script: { md5: md5Of("abcd"), ext: "txt" } } }] })],
  ])("keeps a draft's file that %s", async (_name, nameIt, clipboard) => {
    const { deleted, landed, session, store } = await openSession(clipboard);
    await landed("abcd");
    nameIt(store);
    await landed("abcde");
    await session.close("abcdef");
    expect(deleted.map((d) => d.md5)).toEqual([md5Of("abcde")]);
  });

  it.each<[string, (opened: Awaited<ReturnType<typeof openSession>>) => void]>([
    ["the canvas file cannot be saved", ({ bus }) => bus.setFailing(FILE, "save")],
    ["the clipboard cannot be read", ({ bridge }) => bridge.fail("read_clipboard_payload", "剪贴板不可用")],
  ])("keeps every draft's file while %s", async (_name, breakIt) => {
    const opened = await openSession();
    await opened.landed("abcd");
    breakIt(opened);
    await opened.landed("abcde");
    await opened.session.close("abcdef").catch(() => {});
    expect(opened.deleted).toEqual([]);
  });
});

describe("the editing limit", () => {
  const indexOf = (cuLen: number) => parseBlockIndex(blockFormIndex([{ byteStart: 0, byteLen: cuLen, cuStart: 0, cuLen }]));
  it.each([
    ["2,000,000 units", indexOf(2_000_000), null, null],
    ["2,000,001 units", indexOf(2_000_001), null, EDIT_LIMIT_MESSAGE],
    ["9 MiB before the index loaded", null, 9 * 1024 * 1024, EDIT_LIMIT_MESSAGE],
    ["8 MiB before the index loaded", null, 8 * 1024 * 1024, null],
  ])("%s", (_name, index, size, refusal) => {
    expect(editingRefusal(index, size)).toBe(refusal);
  });
  it("reads 200 万字", () => expect(EDIT_LIMIT_MESSAGE).toBe("编辑上限 200 万字"));
});

it.each([
  ["Plan", "Plan.txt"],
  ["", "text-node.txt"],
  ["  ", "text-node.txt"],
  ["a/b\\c\u0001", "a_b_c_.txt"],
])("downloads %j as %s", (label, name) => {
  expect(downloadFileName(label)).toBe(name);
});

it("records a burst of style changes as one undo step", () => {
  vi.useFakeTimers();
  try {
    const store = createCanvasStore();
    store.getState().loadDocument({ nodes: [{ id: "t", type: "text", position: { x: 0, y: 0 }, data: { fontSize: 13 } }], edges: [] }, "wf");
    const burst = createStyleBurst(store, "t");
    for (let size = 14; size <= 30; size++) {
      burst.apply({ fontSize: size });
      vi.advanceTimersByTime(50);
    }
    vi.advanceTimersByTime(STYLE_BURST_MS);
    expect(store.getState().pastStates).toHaveLength(1);
    store.getState().undo();
    expect(store.getState().nodes[0]!.data.fontSize).toBe(13);
  } finally {
    vi.useRealTimers();
  }
});
