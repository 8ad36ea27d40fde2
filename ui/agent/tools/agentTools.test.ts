import { beginDraftEdit, createCanvasStore, type CanvasEdge, type CanvasNode, type MediaRef, type PublishedViewport } from "@/canvas";
import { runAgentTool, WINDOW_CLOSING_MESSAGE, type ToolDeps } from "./agentTools";
import { LABEL_MAX_CHARS } from "./model/labelArg";
import { CONTENT_ANSWER_MAX_BYTES } from "./model/nodeContent";
import { CanvasRects } from "./model/placement";
import { createTokenTotals } from "./store/tokenTotals";

const WF = "wf-1000";

function node(id: string, type: string, data: Record<string, unknown> = {}, extra: Partial<CanvasNode> = {}): CanvasNode {
  return { id, type, position: { x: 0, y: 0 }, data, ...extra };
}

interface Options {
  edges?: CanvasEdge[];
  scripts?: Record<string, string>;
  viewport?: PublishedViewport | null;
}

function canvasWith(nodes: CanvasNode[], { edges = [], scripts = {}, viewport = null }: Options = {}) {
  const store = createCanvasStore();
  store.getState().loadDocument({ nodes, edges }, WF);
  const answers: unknown[] = [];
  let uuids = 0;
  const shown = { canvas: true, closing: false };
  const deps: ToolDeps = {
    store,
    canvasOpen: () => shown.canvas,
    windowClosing: () => shown.closing,
    viewport: () => viewport,
    rects: new CanvasRects(),
    workflowId: () => WF,
    scripts: {
      read: vi.fn(async (_wf: string, md5: string) => {
        if (!(md5 in scripts)) throw "文本文件不存在";
        return scripts[md5]!;
      }),
      answerBytesAtLeast: vi.fn((_wf: string, md5: string) => scripts[md5]?.length ?? 0),
      write: vi.fn(async (_wf: string, text: string, current: MediaRef) => {
        scripts[`new-${text.length}`] = text;
        return { md5: `new-${text.length}`, ext: current.ext };
      }),
    },
    answers: {
      toolCompleted: (id, result) => answers.push({ id, completed: result }),
      toolFailed: (id, code, message) => answers.push({ id, failed: [code, message] }),
    },
    editingRefused: vi.fn(),
    tokens: createTokenTotals(),
    uuid: () => `${(++uuids).toString(16).padStart(8, "0")}-0000-4000-8000-000000000000`,
  };
  const call = async (name: string, args: unknown, answer = true) => {
    await runAgentTool(name, "call-1", answer, args, deps);
    return answers.at(-1);
  };
  const byId = (id: string) => store.getState().nodes.find((n) => n.id === id);
  return { store, deps, answers, call, byId, shown };
}

const completed = (value: unknown) => ({ id: "call-1", completed: value });
const failed = (code: string, message: string) => ({ id: "call-1", failed: [code, message] });

describe("get_node_content", () => {
  it("answers references with content, repeated ids repeated, script texts from their files", async () => {
    const { call, deps } = canvasWith([
      node("a", "text", { label: " 开场 ", content: "正文", kind: "script" }),
      node("img", "image", { label: "猫", prompt: "一只猫" }),
      node("s", "text", { label: "剧本", kind: "script", content: "旧的", script: { md5: "m1" } }),
      node("gone", "text", { label: "丢失", script: { md5: "deleted", ext: "md" } }),
      node("g", "group", { label: "组" }),
    ]);
    (deps.scripts.read as ReturnType<typeof vi.fn>).mockImplementation(async (_wf, md5) => {
      if (md5 === "m1") return "文件里的正文";
      throw "读取文件失败: 没有那个文件";
    });
    await expect(call("get_node_content", { node_ids: ["a", 3, "a", "img", "s", "gone", "g", "nope"] })).resolves.toEqual(
      completed([
        { type: "text", id: "a", label: "开场", kind: "script", context: "正文" },
        { type: "text", id: "a", label: "开场", kind: "script", context: "正文" },
        { type: "image", id: "img", label: "猫", context: "一只猫" },
        { type: "text", id: "s", label: "剧本", kind: "script", context: "文件里的正文" },
        { type: "text", id: "gone", label: "丢失", kind: "text", context: "" },
        { type: "group", id: "g", label: "组", context: "" },
      ]),
    );
    expect(deps.scripts.read).toHaveBeenCalledWith(WF, "m1");
  });

  describe("an answer beyond its bound", () => {
    // Each entry holds the million characters once more, written as JSON sends them: one byte for
    // "a", three for "文", six for a control character's escape.
    const tooLarge = (entries: number) =>
      failed("write_failed", `Answer too large: the ${entries} entries asked for hold more than ${CONTENT_ANSWER_MAX_BYTES} bytes; ask for fewer nodes at a time`);
    const sentBytes = (value: unknown) => new TextEncoder().encode(JSON.stringify(value)).length;
    const texts: [string, number][] = [
      ["a", 16],
      ["文", 5],
      ["\u0001", 2],
    ];

    describe.each(texts)("of a million %j", (character, fitting) => {
      const million = character.repeat(1_000_000);
      it.each([
        ["an inline text", node("big", "text", { content: million }), {}],
        ["a script file", node("big", "text", { script: { md5: "m" } }), { m: million }],
      ])("is refused for %s asked for too often, each repeat within it answered", async (_case, big, scripts) => {
        const { call, deps } = canvasWith([big], { scripts });
        // A file is read once per call at most, however often it is named.
        const reads = () => (deps.scripts.read as ReturnType<typeof vi.fn>).mock.calls.length;
        const within = (await call("get_node_content", { node_ids: Array(fitting).fill("big") })) as { completed: { context: string }[] };
        expect(within.completed.map((entry) => entry.context === million)).toEqual(Array(fitting).fill(true));
        expect(sentBytes(within.completed)).toBeLessThanOrEqual(CONTENT_ANSWER_MAX_BYTES);
        expect(reads()).toBeLessThanOrEqual(1);
        await expect(call("get_node_content", { node_ids: Array(fitting + 1).fill("big") })).resolves.toEqual(tooLarge(fitting + 1));
        expect(reads()).toBeLessThanOrEqual(2);
      });
    });

    it("is refused once read when a file is longer than its stored size", async () => {
      const { call, deps } = canvasWith([node("s", "text", { script: { md5: "m" } })], { scripts: { m: "a".repeat(1_000_000) } });
      (deps.scripts.answerBytesAtLeast as ReturnType<typeof vi.fn>).mockReturnValue(3);
      await expect(call("get_node_content", { node_ids: Array(17).fill("s") })).resolves.toEqual(tooLarge(17));
      expect(deps.scripts.read).toHaveBeenCalledTimes(1);
    });
  });

  it.each([
    [{ node_ids: [1, null] }, "No valid node_ids for ids: 1, "],
    [{ node_ids: "a" }, `Missing or invalid node_ids in args: {"node_ids":"a"}`],
    [{}, "Missing or invalid node_ids in args: {}"],
    [{ node_ids: ["x", "y"] }, "No nodes found for ids: x, y"],
  ])("fails for %j", async (args, message) => {
    const { call } = canvasWith([node("a", "text")]);
    await expect(call("get_node_content", args)).resolves.toEqual(failed("node_not_found", message));
  });
});

describe("create_canvas_node", () => {
  it("refuses an unknown type with the value as JSON, changing nothing", async () => {
    const { call, store } = canvasWith([]);
    await expect(call("create_canvas_node", { node_type: "note" })).resolves.toEqual(
      failed("invalid_node_type", `Unknown or invalid node_type: "note"`),
    );
    await expect(call("create_canvas_node", {})).resolves.toEqual(failed("invalid_node_type", "Unknown or invalid node_type: undefined"));
    expect(store.getState().nodes).toEqual([]);
  });

  it.each([
    [7.6, "8"],
    [0.2, "15"],
    [-3, "15"],
    ["7", "15"],
    [Number.NaN, "15"],
  ])("a video of %s seconds stores the duration %j", async (seconds, duration) => {
    const { call, byId } = canvasWith([]);
    const answer = (await call("create_canvas_node", { node_type: "video", metadata: { duration_seconds: seconds } })) as {
      completed: { node_id: string };
    };
    expect(byId(answer.completed.node_id)?.data).toMatchObject({ duration, ratio: "16:9", video: null });
  });

  it("builds each type's data and numbers default labels", async () => {
    const { call, byId } = canvasWith([
      node("o1", "text", { kind: "outline", label: "大纲" }),
      node("o2", "text", { kind: "outline", label: "大纲 2" }),
      node("i1", "image"),
      node("i2", "image"),
      node("g1", "group"),
    ]);
    const create = async (args: Record<string, unknown>) => {
      const answer = (await call("create_canvas_node", args)) as { completed: { node_id: string } };
      return byId(answer.completed.node_id)!;
    };
    const outline = await create({ node_type: "text", kind: "outline", content: "要点" });
    expect(outline.id).toBe("text-0000000100004");
    expect(outline.data).toEqual({ kind: "outline", label: "大纲 3", content: "要点", width: 437, height: 169 });
    expect((await create({ node_type: "text", kind: "poem" })).data).toMatchObject({ kind: "text", label: "Text" });
    expect((await create({ node_type: "image", label: "  封面 ", content: "猫", metadata: { aspect_ratio: "1:1" } })).data).toMatchObject({
      label: "封面",
      image: null,
      aspectRatio: "1:1",
      resolution: "2K",
      count: "1张",
      prompt: "猫",
      width: 480,
      height: 270,
    });
    expect((await create({ node_type: "image" })).data.label).toBe("Image 4");
    expect((await create({ node_type: "group" })).data).toEqual({ label: "Group 2" });
    expect((await create({ node_type: "audio", content: 5 })).data).toMatchObject({ label: "Audio", audio: null, prompt: "" });
  });

  it("places beside its source and links it; a source naming no node adds no edge; undo takes the edge, then the node", async () => {
    const source = node("src", "text", { width: 437, height: 169 }, { position: { x: 100, y: 50 } });
    const { call, store, byId } = canvasWith([source]);
    const linked = (await call("create_canvas_node", { node_type: "image", metadata: { source_node_id: "src" } })) as {
      completed: { node_id: string };
    };
    const created = byId(linked.completed.node_id)!;
    expect(created.position).toEqual({ x: 615, y: 45 });
    expect(store.getState().edges).toEqual([
      expect.objectContaining({ source: "src", target: created.id, id: expect.stringMatching(new RegExp(`^e-src-${created.id}-[0-9a-f]{13}$`)) }),
    ]);

    await call("create_canvas_node", { node_type: "text", metadata: { source_node_id: "missing" } });
    expect(store.getState().nodes).toHaveLength(3);
    expect(store.getState().edges).toHaveLength(1);

    store.getState().undo();
    expect(store.getState().nodes).toHaveLength(2);
    store.getState().undo();
    expect(store.getState().edges).toEqual([]);
    expect(store.getState().nodes).toHaveLength(2);
    store.getState().undo();
    expect(store.getState().nodes.map((n) => n.id)).toEqual(["src"]);
  });
});

describe("placement", () => {
  it("takes the last spot tried when every spot beside the source is taken", async () => {
    // One wall covering every column and row the search can reach.
    const wall = node("wall", "group", { width: 24 * 600, height: 40 * 330 }, { position: { x: 500, y: -100 } });
    const source = node("src", "text", { width: 300, height: 100 }, { position: { x: 0, y: 0 } });
    const { call, byId } = canvasWith([source, wall]);
    const answer = (await call("create_canvas_node", { node_type: "image", metadata: { source_node_id: "src" } })) as {
      completed: { node_id: string };
    };
    const columnStep = 555; // snap(480 + 80)
    const rowStep = 315; // snap(270 + 40)
    expect(byId(answer.completed.node_id)!.position).toEqual({ x: 375 + 23 * columnStep, y: 39 * rowStep });
  });

  it("sees nodes added, moved and removed between calls", async () => {
    const source = node("src", "text", { width: 300, height: 100 });
    const { call, byId, store } = canvasWith([source]);
    const create = async () => {
      const answer = (await call("create_canvas_node", { node_type: "image", metadata: { source_node_id: "src" } })) as {
        completed: { node_id: string };
      };
      return byId(answer.completed.node_id)!;
    };
    const first = await create();
    expect(first.position).toEqual({ x: 375, y: 0 });
    expect((await create()).position).toEqual({ x: 375, y: 315 });
    store.getState().removeNodes([first.id]);
    const third = await create();
    expect(third.position).toEqual({ x: 375, y: 0 });
    store.getState().updateNode(third.id, { position: { x: 375, y: 630 } });
    expect((await create()).position).toEqual({ x: 375, y: 0 });
  });

  it.each([
    ["the published viewport's centre", [], { x: -200, y: 100, zoom: 2, width: 1000, height: 600 }, { x: 105, y: -30 }],
    ["the centre of all nodes", [node("n", "audio", { width: 200, height: 100 }, { position: { x: 1000, y: 1000 } })], null, { x: 300, y: 600 }],
    ["(100, 100) on an empty canvas", [], { x: 0, y: 0, zoom: 0, width: 10, height: 10 }, { x: -135, y: -30 }],
  ])("starts from %s", async (_case, nodes, viewport, spot) => {
    const { call, byId } = canvasWith(nodes as CanvasNode[], { viewport: viewport as PublishedViewport | null });
    const answer = (await call("create_canvas_node", { node_type: "image" })) as { completed: { node_id: string } };
    expect(byId(answer.completed.node_id)!.position).toEqual(spot);
  });

  it("searches rings around the centre and keeps 20 clear of nodes inside groups", async () => {
    // The group's child sits where the centre spot would be, in canvas coordinates.
    const group = node("g", "group", { width: 10, height: 10 }, { position: { x: -200, y: -200 } });
    const child = node("c", "text", { width: 100, height: 100 }, { parentId: "g", position: { x: 300, y: 300 } });
    const { call, byId } = canvasWith([group, child], { viewport: { x: 0, y: 0, zoom: 1, width: 200, height: 200 } });
    const answer = (await call("create_canvas_node", { node_type: "audio" })) as { completed: { node_id: string } };
    // Centre (100, 100) − (120, 40) = (−20, 60) is taken by the child at (100, 100); the ring's first
    // spot, a column step (315) left and a row step (120) up, is free.
    expect(byId(answer.completed.node_id)!.position).toEqual({ x: -330, y: -60 });
  });
});

describe("update_canvas_node", () => {
  const nodes = () => [
    node("t", "text", { label: "T", content: "旧" }),
    node("s", "text", { label: "S", script: { md5: "old", ext: "md" } }),
    node("img", "image", { label: "I", prompt: "" }),
    node("v", "video", { label: "V" }),
    node("g", "group", { label: "G" }),
  ];

  it.each([
    ["t", { label: " 新名 ", content: "新", metadata: { aspect_ratio: "1:1" } }, ["label", "content"], { label: "新名", content: "新" }],
    ["img", { content: "猫", metadata: { aspect_ratio: "1:1", resolution: "4K" } }, ["prompt", "aspectRatio", "resolution"], { prompt: "猫", aspectRatio: "1:1", resolution: "4K" }],
    ["v", { content: "跑", metadata: { aspect_ratio: "9:16", resolution: "4K" } }, ["prompt", "ratio"], { prompt: "跑", ratio: "9:16" }],
    ["g", { content: "x", label: "  " }, [], {}],
    ["t", { label: "   " }, [], {}],
  ])("of %s with %j updates %j", async (id, args, fields, data) => {
    const { call, byId, store } = canvasWith(nodes());
    const before = byId(id)!.data;
    await expect(call("update_canvas_node", { node_id: id, ...args })).resolves.toEqual(completed({ node_id: id, updated_fields: fields }));
    expect(byId(id)!.data).toEqual({ ...before, ...data });
    expect(store.getState().pastStates).toHaveLength(fields.length > 0 ? 1 : 0);
  });

  it.each([
    [{}, "Missing or invalid node_id in args: {}"],
    [{ node_id: "" }, `Missing or invalid node_id in args: {"node_id":""}`],
    [{ node_id: "x" }, "No node found for id: x"],
  ])("fails for %j", async (args, message) => {
    const { call } = canvasWith(nodes());
    await expect(call("update_canvas_node", args)).resolves.toEqual(failed("node_not_found", message));
  });

  it("writes a script-backed text into a new file and points the node at it", async () => {
    const { call, byId, deps } = canvasWith(nodes());
    await expect(call("update_canvas_node", { node_id: "s", content: "第二稿", label: "S2" })).resolves.toEqual(
      completed({ node_id: "s", updated_fields: ["label", "script"] }),
    );
    expect(deps.scripts.write).toHaveBeenCalledWith(WF, "第二稿", { md5: "old", ext: "md" });
    expect(byId("s")!.data).toMatchObject({ label: "S2", script: { md5: "new-3", ext: "md" } });
  });

  it("changes nothing when the script write fails", async () => {
    const { call, byId, deps } = canvasWith(nodes());
    (deps.scripts.write as ReturnType<typeof vi.fn>).mockRejectedValue("文本数据为空");
    await expect(call("update_canvas_node", { node_id: "s", content: "", label: "S2" })).resolves.toEqual(
      failed("write_failed", "Failed to write script content for node s: 文本数据为空"),
    );
    expect(byId("s")!.data.label).toBe("S");
  });

  it.each([
    ["deleted", (store: ReturnType<typeof createCanvasStore>) => store.getState().removeNodes(["s"])],
    ["another workflow shown", (store: ReturnType<typeof createCanvasStore>) => store.getState().loadDocument({ nodes: nodes(), edges: [] }, "wf-2000")],
  ])("answers node_not_found when the node's canvas changed during the write (%s)", async (_case, meanwhile) => {
    const { call, deps, store } = canvasWith(nodes());
    (deps.scripts.write as ReturnType<typeof vi.fn>).mockImplementation(async () => {
      meanwhile(store);
      return { md5: "new", ext: "md" };
    });
    await expect(call("update_canvas_node", { node_id: "s", content: "x" })).resolves.toEqual(failed("node_not_found", "No node found for id: s"));
    expect(store.getState().nodes.find((n) => n.id === "s")?.data.script).not.toEqual({ md5: "new", ext: "md" });
  });
});

describe("update_canvas_node while the user's editor is open on the node", () => {
  const nodes = () => [
    node("t", "text", { label: "T", content: "旧" }),
    node("s", "text", { label: "S", script: { md5: "old", ext: "md" } }),
    node("img", "image", { label: "I", prompt: "旧" }),
  ];
  const refusal = (id: string, field: string) =>
    failed("write_failed", `Node ${id} is being edited by the user (${field}); nothing was changed. Try again once they have closed its editor.`);

  it.each([
    ["t", "content"],
    ["s", "script"],
    ["img", "prompt"],
  ])("refuses the text of %s (%s), changing nothing and telling the user; its label is still the agent's to change", async (id, field) => {
    const { call, byId, deps, store } = canvasWith(nodes());
    const edit = beginDraftEdit(store, id, [field]);
    edit.draft({ [field]: field === "script" ? { md5: "draft", ext: "md" } : "旧，正在打" });
    const drafted = byId(id)!.data;
    await expect(call("update_canvas_node", { node_id: id, content: "AI 的", label: "新名" })).resolves.toEqual(refusal(id, field));
    expect(byId(id)!.data).toBe(drafted);
    expect(deps.scripts.write).not.toHaveBeenCalled();
    expect(deps.editingRefused).toHaveBeenCalledWith(expect.objectContaining({ id }));
    await expect(call("update_canvas_node", { node_id: id, label: "新名" })).resolves.toEqual(completed({ node_id: id, updated_fields: ["label"] }));
  });

  it("refuses a script write that finishes after the editor opened; the editor's close is then the next step", async () => {
    const { call, byId, deps, store } = canvasWith(nodes());
    let edit: ReturnType<typeof beginDraftEdit> | undefined;
    (deps.scripts.write as ReturnType<typeof vi.fn>).mockImplementation(async () => {
      edit = beginDraftEdit(store, "s", ["script"]);
      return { md5: "agent", ext: "md" };
    });
    await expect(call("update_canvas_node", { node_id: "s", content: "AI 的" })).resolves.toEqual(refusal("s", "script"));
    edit!.finish({ script: { md5: "user", ext: "md" } });
    expect(store.getState().pastStates).toHaveLength(1);
    store.getState().undo();
    expect(byId("s")!.data.script).toEqual({ md5: "old", ext: "md" });
  });

  it("takes the update once the editor has closed: undo goes back through the agent's text, the user's, then the first", async () => {
    const { call, byId, store } = canvasWith(nodes());
    const edit = beginDraftEdit(store, "t", ["content"]);
    edit.draft({ content: "旧，用户" });
    edit.finish({ content: "旧，用户打完" });
    await expect(call("update_canvas_node", { node_id: "t", content: "AI 的" })).resolves.toEqual(completed({ node_id: "t", updated_fields: ["content"] }));
    const contents = [byId("t")!.data.content];
    for (let step = 0; step < 2; step++) {
      store.getState().undo();
      contents.push(byId("t")!.data.content);
    }
    expect(contents).toEqual(["AI 的", "旧，用户打完", "旧"]);
  });
});

describe("a label longer than node titles are", () => {
  // Titles are laid out whole in node headers, chips and mention lists.
  const long = ` ${"名".repeat(LABEL_MAX_CHARS + 1)} `;
  const refusal = failed("write_failed", `Label too long: ${LABEL_MAX_CHARS + 1} characters, at most ${LABEL_MAX_CHARS}`);

  it.each([
    ["a new node", "create_canvas_node", { node_type: "text", label: long, content: "正文" }],
    ["an update with content", "update_canvas_node", { node_id: "t", label: long, content: "新" }],
    ["an update with a script write", "update_canvas_node", { node_id: "s", label: long, content: "第二稿" }],
  ])("is refused for %s, changing nothing", async (_case, tool, args) => {
    const { call, store, deps } = canvasWith([node("t", "text", { label: "T", content: "旧" }), node("s", "text", { label: "S", script: { md5: "old", ext: "md" } })]);
    const before = store.getState().nodes;
    await expect(call(tool, args)).resolves.toEqual(refusal);
    expect(store.getState().nodes).toBe(before);
    expect(store.getState().pastStates).toHaveLength(0);
    expect(deps.scripts.write).not.toHaveBeenCalled();
  });

  it("is taken at the bound, surrounding blanks not counted", async () => {
    const { call, byId } = canvasWith([node("t", "text", { label: "T" })]);
    const longest = "名".repeat(LABEL_MAX_CHARS);
    await expect(call("update_canvas_node", { node_id: "t", label: `  ${longest}  ` })).resolves.toEqual(completed({ node_id: "t", updated_fields: ["label"] }));
    expect(byId("t")!.data.label).toBe(longest);
  });
});

describe("while no canvas is shown", () => {
  it.each([
    ["get_node_content", { node_ids: ["t"] }, "node_not_found"],
    ["create_canvas_node", { node_type: "text", content: "新" }, "write_failed"],
    ["update_canvas_node", { node_id: "t", content: "新" }, "node_not_found"],
  ])("%s is refused and the canvas kept as it was", async (tool, args, code) => {
    const { call, store, shown } = canvasWith([node("t", "text", { content: "旧" })]);
    shown.canvas = false;
    const before = store.getState().nodes;
    await expect(call(tool, args)).resolves.toEqual(failed(code, "No canvas is open"));
    expect(store.getState().nodes).toBe(before);
  });

  it("a script write finished after the canvas was left changes nothing", async () => {
    const { call, deps, store, shown } = canvasWith([node("s", "text", { script: { md5: "old", ext: "md" } })]);
    (deps.scripts.write as ReturnType<typeof vi.fn>).mockImplementation(async () => {
      shown.canvas = false;
      return { md5: "new", ext: "md" };
    });
    const before = store.getState().nodes;
    await expect(call("update_canvas_node", { node_id: "s", content: "x" })).resolves.toEqual(failed("node_not_found", "No canvas is open"));
    expect(store.getState().nodes).toBe(before);
  });

  it("tokens are still counted", async () => {
    const { call, deps, shown } = canvasWith([]);
    shown.canvas = false;
    await call("token", { input_tokens: 3 });
    expect(deps.tokens.getState().input).toBe(3);
  });
});

describe("once the window's last save is taken", () => {
  it.each([
    ["create_canvas_node", { node_type: "text", content: "新" }],
    ["update_canvas_node", { node_id: "t", content: "新" }],
  ])("%s is refused as not written, the canvas kept as it was", async (tool, args) => {
    const { call, store, shown } = canvasWith([node("t", "text", { content: "旧" })]);
    shown.closing = true;
    const before = store.getState().nodes;
    await expect(call(tool, args)).resolves.toEqual(failed("write_failed", WINDOW_CLOSING_MESSAGE));
    expect(store.getState().nodes).toBe(before);
  });

  it("a script write that finishes after it changes nothing; reading still answers", async () => {
    const { call, deps, store, shown } = canvasWith([node("s", "text", { content: "在", script: { md5: "old", ext: "md" } })], { scripts: { old: "原文" } });
    (deps.scripts.write as ReturnType<typeof vi.fn>).mockImplementation(async () => {
      shown.closing = true;
      return { md5: "new", ext: "md" };
    });
    const before = store.getState().nodes;
    await expect(call("update_canvas_node", { node_id: "s", content: "x" })).resolves.toEqual(failed("write_failed", WINDOW_CLOSING_MESSAGE));
    expect(store.getState().nodes).toBe(before);
    await expect(call("get_node_content", { node_ids: ["s"] })).resolves.toMatchObject(completed([{ id: "s", context: "原文" }]));
  });
});

describe("calls without an answer", () => {
  it("token adds counts above 0 and never answers", async () => {
    const { call, answers, deps } = canvasWith([]);
    await call("token", { input_tokens: 1200, output_tokens: -5 });
    await call("token", { input_tokens: "7", output_tokens: 30 });
    expect(deps.tokens.getState()).toEqual({ input: 1200, output: 30 });
    expect(answers).toEqual([]);
  });

  it("a \"tool\" call changes the canvas but answers nothing; an unknown tool does nothing", async () => {
    const { call, answers, store } = canvasWith([]);
    await call("create_canvas_node", { node_type: "text" }, false);
    await call("create_canvas_node", { node_type: "note" }, false);
    await call("delete_canvas_node", { node_id: "x" });
    await call("toString", {});
    expect(store.getState().nodes).toHaveLength(1);
    expect(answers).toEqual([]);
  });

  it("a missing or null argument object counts as empty", async () => {
    const { call } = canvasWith([]);
    await expect(call("get_node_content", null)).resolves.toEqual(failed("node_not_found", "Missing or invalid node_ids in args: {}"));
  });
});
