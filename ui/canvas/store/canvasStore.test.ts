import { edge, node } from "../testSupport";
import type { CanvasDocument, CanvasNode } from "../model/types";
import { describeChange } from "../model/history/changeLabel";
import { HISTORY_LIMIT } from "../model/history/timeline";
import { createCanvasStore, type CanvasStore } from "./canvasStore";
import { beginCompoundEdit, compoundEdit } from "./compoundEdit";
import { connectNodes } from "./connect";
import { beginDraftEdit } from "./draftEdit";

function storeWith(document: CanvasDocument): CanvasStore {
  const store = createCanvasStore();
  store.getState().loadDocument(document, "wf-1");
  return store;
}

const ids = (store: CanvasStore) => store.getState().nodes.map((n) => n.id);
const dataOf = (store: CanvasStore, id: string) => store.getState().nodes.find((n) => n.id === id)!.data;
const lastLabel = (store: CanvasStore) => {
  const { pastStates, nodes, edges } = store.getState();
  return describeChange(pastStates.at(-1)!, { nodes, edges });
};

describe("recording", () => {
  it("keeps the latest 100 snapshots after 101 changes", () => {
    const store = storeWith({ nodes: [node("a", "text", { content: "0" })], edges: [] });
    for (let i = 1; i <= 101; i++) store.getState().updateNodeData("a", { content: String(i) });
    const { pastStates } = store.getState();
    expect(pastStates).toHaveLength(HISTORY_LIMIT);
    expect(pastStates[0]!.nodes[0]!.data.content).toBe("1");
    expect(pastStates.at(-1)!.nodes[0]!.data.content).toBe("100");
  });

  it("records nothing for selection, measurement and the generating flag", () => {
    const store = storeWith({ nodes: [node("a", "image"), node("b")], edges: [] });
    const state = store.getState();
    state.applyNodeChanges([
      { type: "select", id: "a", selected: true },
      { type: "select", id: "b", selected: true },
    ]);
    state.applyNodeChanges([{ type: "select", id: "a", selected: false }]);
    state.applyNodeChanges([{ type: "dimensions", id: "a", dimensions: { width: 480, height: 300 } }]);
    state.updateNodeData("a", { generating: true });
    expect(store.getState().pastStates).toHaveLength(0);
    expect(store.getState().selectionOrder).toEqual(["b"]);
  });

  it("drops a measurement that repeats the known size without touching the store", () => {
    const store = storeWith({ nodes: [node("a", "text")], edges: [] });
    const measure = () => store.getState().applyNodeChanges([{ type: "dimensions", id: "a", dimensions: { width: 5, height: 6 } }]);
    measure();
    const before = store.getState();
    measure();
    expect(store.getState()).toBe(before);
  });

  it("records one 移动 entry for a drag, and nothing for a drag that ends where it started", () => {
    const store = storeWith({ nodes: [node("a", "image", { label: "Image" })], edges: [] });
    const drag = (path: [number, number][]) => {
      const edit = beginCompoundEdit(store);
      for (const [x, y] of path) store.getState().applyNodeChanges([{ type: "position", id: "a", position: { x, y } }]);
      edit.commit();
    };
    drag([[5, 5], [10, 10], [20, 15]]);
    expect(store.getState().pastStates).toHaveLength(1);
    expect(lastLabel(store)).toBe("移动 image「Image」");
    drag([[30, 30], [20, 15]]);
    expect(store.getState().pastStates).toHaveLength(1);
    expect(store.getState().isTracking).toBe(true);
  });

  it("marks every node of a drag as dragged until the drag ends, and records no entry for the flag", () => {
    const store = storeWith({ nodes: [node("a"), node("b"), node("c")], edges: [] });
    const edit = beginCompoundEdit(store);
    const move = (x: number, dragging: boolean) =>
      store.getState().applyNodeChanges([
        { type: "position", id: "a", position: { x, y: 0 }, dragging },
        { type: "position", id: "b", position: { x, y: 50 }, dragging },
      ]);
    move(10, true);
    expect(store.getState().nodes.map((n) => n.dragging)).toEqual([true, true, undefined]);
    move(20, false);
    edit.commit();
    expect(store.getState().nodes.map((n) => n.dragging)).toEqual([false, false, undefined]);
    expect(store.getState().pastStates).toHaveLength(1);
    store.getState().undo();
    expect(store.getState().nodes.map((n) => n.position.x)).toEqual([0, 0, 0]);
  });

  it("drops a cancelled compound edit and absorbs an edit nested in another", () => {
    const store = storeWith({ nodes: [node("a")], edges: [] });
    const cancelled = beginCompoundEdit(store);
    store.getState().updateNodeData("a", { content: "x" });
    cancelled.cancel();
    expect(store.getState().pastStates).toHaveLength(0);

    compoundEdit(store, () => {
      store.getState().updateNodeData("a", { content: "y" });
      compoundEdit(store, () => store.getState().addNode(node("b")));
      store.getState().addNode(node("c"));
    });
    expect(store.getState().pastStates).toHaveLength(1);
    expect(store.getState().isTracking).toBe(true);
  });

  it("drops a compound edit that outlives a document load, leaving the new document's history alone", () => {
    const store = storeWith({ nodes: [node("a1")], edges: [] });
    const begunInA = beginCompoundEdit(store);
    store.getState().addNode(node("a2"));
    store.getState().loadDocument({ nodes: [node("b1")], edges: [] }, "wf-2");
    expect(store.getState().isTracking).toBe(true);
    store.getState().addNode(node("b2"));

    const begunInB = beginCompoundEdit(store);
    begunInA.commit();
    expect(store.getState().isTracking).toBe(false);
    store.getState().addNode(node("b3"));
    begunInB.commit();

    expect(store.getState().pastStates.map((s) => s.nodes.map((n) => n.id))).toEqual([["b1"], ["b1", "b2"]]);
    store.getState().undo(2);
    expect(ids(store)).toEqual(["b1"]);
  });

  it("still records and resumes when a compound edit fails halfway", () => {
    const store = storeWith({ nodes: [node("a")], edges: [] });
    expect(() =>
      compoundEdit(store, () => {
        store.getState().addNode(node("b"));
        throw new Error("boom");
      }),
    ).toThrow("boom");
    expect(store.getState().pastStates).toHaveLength(1);
    expect(store.getState().isTracking).toBe(true);
  });

  it.each<[string, (store: CanvasStore) => void]>([
    ["a change", (store) => store.getState().updateNodeData("b", { label: "别人改的" })],
    ["a compound edit", (store) => compoundEdit(store, () => store.getState().updateNodeData("b", { label: "别人改的" }))],
  ])("records a draft edit as one entry from before its drafts, %s made meanwhile kept apart and never undone into a draft", (_case, meanwhile) => {
    const store = storeWith({ nodes: [node("a", "text", { content: "旧" }), node("b", "text", { label: "b" })], edges: [] });
    const edit = beginDraftEdit(store, "a", ["content"]);
    edit.draft({ content: "旧的" });
    meanwhile(store);
    edit.draft({ content: "旧的字" });
    edit.finish({ content: "旧的字。" });
    expect(store.getState().pastStates).toHaveLength(2);
    expect(lastLabel(store)).toBe("编辑 text「a」");
    const states = [[dataOf(store, "a").content, dataOf(store, "b").label]];
    for (let step = 0; step < 3; step++) {
      store.getState().undo();
      states.push([dataOf(store, "a").content, dataOf(store, "b").label]);
    }
    expect(states).toEqual([
      ["旧的字。", "别人改的"],
      ["旧", "别人改的"],
      ["旧", "b"],
      ["旧", "b"],
    ]);
    store.getState().redo(2);
    expect([dataOf(store, "a").content, dataOf(store, "b").label]).toEqual(["旧的字。", "别人改的"]);
  });

  it("keeps setDataUntracked out of the history and leaves tracking as it was", () => {
    const store = storeWith({ nodes: [node("a", "image")], edges: [] });
    store.getState().setDataUntracked("a", { height: 300 });
    expect(dataOf(store, "a").height).toBe(300);
    expect(store.getState().pastStates).toHaveLength(0);
    expect(store.getState().isTracking).toBe(true);
  });
});

describe("document operations", () => {
  it("refuses an edge that joins already joined ends, also within one call", () => {
    const store = storeWith({ nodes: [node("a"), node("b")], edges: [edge("a", "b")] });
    const before = store.getState();
    store.getState().addEdge({ ...edge("a", "b"), id: "other", sourceHandle: null });
    expect(store.getState()).toBe(before);
    store.getState().addEdges([edge("b", "a"), { ...edge("b", "a"), id: "dup" }]);
    expect(store.getState().edges.map((e) => e.id)).toEqual(["a->b", "b->a"]);
    expect(store.getState().pastStates).toHaveLength(1);
  });

  it("removeNodes keeps locked nodes and removes the others with their edges", () => {
    const store = storeWith({
      nodes: [node("locked", "text", { locked: true }), node("free"), node("c")],
      edges: [edge("locked", "free"), edge("locked", "c")],
    });
    store.getState().applyNodeChanges([{ type: "select", id: "free", selected: true }]);
    store.getState().removeNodes(["locked", "free"]);
    expect(ids(store)).toEqual(["locked", "c"]);
    expect(store.getState().edges.map((e) => e.id)).toEqual(["locked->c"]);
    expect(store.getState().selectionOrder).toEqual([]);
  });

  it("removes a group's members only when they are named too", () => {
    const store = storeWith({ nodes: [node("g", "group"), node("m", "text", {}, { parentId: "g" })], edges: [] });
    store.getState().removeNodes(["g"]);
    expect(ids(store)).toEqual(["m"]);
  });

  describe("pruning mediaOrder when edges go", () => {
    const document = (): CanvasDocument => ({
      nodes: [node("s"), node("x"), node("t", "image", { mediaOrder: ["s", "x"] }), node("u", "image", { mediaOrder: ["s"] })],
      edges: [edge("s", "t"), edge("x", "t"), edge("s", "u")],
    });

    it("takes the source of the only edge out of the target's order", () => {
      const store = storeWith(document());
      store.getState().removeEdges(["s->t"]);
      expect(dataOf(store, "t").mediaOrder).toEqual(["x"]);
      expect(dataOf(store, "u").mediaOrder).toEqual(["s"]);
    });

    it("keeps a source that still reaches the target through another node", () => {
      const store = storeWith({ ...document(), edges: [...document().edges, edge("s", "x")] });
      store.getState().removeEdges(["s->t"]);
      expect(dataOf(store, "t").mediaOrder).toEqual(["s", "x"]);
    });

    it("deletes an order that becomes empty, also for edges removed by the view", () => {
      const store = storeWith(document());
      store.getState().applyEdgeChanges([{ type: "remove", id: "s->u" }]);
      expect(dataOf(store, "u")).not.toHaveProperty("mediaOrder");
    });

    it("changes nothing when no id matches", () => {
      const store = storeWith(document());
      const before = store.getState();
      store.getState().removeEdges(["nope"]);
      expect(store.getState()).toBe(before);
    });
  });

  it("updateNodeData sets keys given as undefined and ignores unknown ids", () => {
    const store = storeWith({ nodes: [node("a", "text", { content: "x" })], edges: [] });
    const before = store.getState();
    store.getState().updateNodeData("ghost", { content: "y" });
    store.getState().updateNodeData("a", { content: "x" });
    expect(store.getState()).toBe(before);
    store.getState().updateNodeData("a", { content: undefined });
    expect(dataOf(store, "a")).toHaveProperty("content", undefined);
    expect(store.getState().pastStates).toHaveLength(1);
  });

  it("updateNode sets node fields and merges data", () => {
    const store = storeWith({ nodes: [node("a", "text", { content: "x" })], edges: [] });
    store.getState().updateNode("a", { position: { x: 3, y: 4 }, parentId: "g", data: { fontSize: 20 } });
    expect(store.getState().nodes[0]).toMatchObject({
      position: { x: 3, y: 4 },
      parentId: "g",
      data: { content: "x", fontSize: 20 },
    });
  });

  it("gives members of a moved group new objects and leaves other nodes alone", () => {
    const store = storeWith({
      nodes: [node("g", "group"), node("m", "text", {}, { parentId: "g" }), node("o")],
      edges: [],
    });
    const [, member, other] = store.getState().nodes as [CanvasNode, CanvasNode, CanvasNode];
    store.getState().applyNodeChanges([{ type: "position", id: "g", position: { x: 9, y: 9 } }]);
    const [, movedMember, sameOther] = store.getState().nodes;
    expect(movedMember).not.toBe(member);
    expect(movedMember).toEqual(member);
    expect(sameOther).toBe(other);
  });

  it("applies add, replace and resize changes and keeps the selection order to existing nodes", () => {
    const store = storeWith({ nodes: [node("a"), node("b")], edges: [] });
    store.getState().applyNodeChanges([
      { type: "select", id: "a", selected: true },
      { type: "select", id: "b", selected: true },
    ]);
    store.getState().applyNodeChanges([
      { type: "add", item: node("c"), index: 0 },
      { type: "replace", id: "a", item: node("a2") },
      { type: "dimensions", id: "b", dimensions: { width: 300, height: 200 }, setAttributes: true },
    ]);
    expect(ids(store)).toEqual(["c", "a2", "b"]);
    expect(store.getState().nodes[2]).toMatchObject({ width: 300, height: 200, measured: { width: 300, height: 200 } });
    expect(store.getState().selectionOrder).toEqual(["b"]);
  });

  it("loadDocument normalises, takes the selection and starts an empty history", () => {
    const store = storeWith({ nodes: [node("a")], edges: [] });
    store.getState().addNode(node("b"));
    store.getState().loadDocument({ nodes: [node("x", "image", { label: "" }, { selected: true }), node("y")], edges: [] }, "wf-2");
    const state = store.getState();
    expect(state.workflowId).toBe("wf-2");
    expect(state.nodes[0]!.data.label).toBe("Image");
    expect(state.selectionOrder).toEqual(["x"]);
    expect(state.pastStates).toEqual([]);
  });
});

describe("undo and redo", () => {
  function storeWithThreeSteps() {
    const store = storeWith({ nodes: [node("a", "image", { label: "Image" })], edges: [] });
    store.getState().addNode(node("b", "text", { label: "Text" }));
    store.getState().addEdge(edge("b", "a"));
    store.getState().updateNodeData("a", { prompt: "cat" });
    return store;
  }

  it("walks back several steps at once and forward again one at a time", () => {
    const store = storeWithThreeSteps();
    const present = store.getState().nodes;
    store.getState().undo(3);
    expect(ids(store)).toEqual(["a"]);
    expect(store.getState().pastStates).toHaveLength(0);
    expect(store.getState().futureStates).toHaveLength(3);

    store.getState().redo();
    expect(ids(store)).toEqual(["a", "b"]);
    expect(store.getState().edges).toEqual([]);
    store.getState().redo();
    expect(store.getState().edges).toHaveLength(1);
    store.getState().redo(5);
    expect(store.getState().nodes).toBe(present);
    expect(store.getState().pastStates).toHaveLength(3);
    expect(store.getState().futureStates).toHaveLength(0);
  });

  it("does nothing without states to move to", () => {
    const store = storeWith({ nodes: [node("a")], edges: [] });
    const before = store.getState();
    store.getState().undo();
    store.getState().redo();
    expect(store.getState()).toBe(before);
  });

  it("cuts off the future with a new change", () => {
    const store = storeWithThreeSteps();
    store.getState().undo(2);
    store.getState().addNode(node("c"));
    expect(store.getState().futureStates).toHaveLength(0);
    expect(store.getState().pastStates).toHaveLength(2);
  });

  it("keeps generating on nodes that have it through an undo and a redo", () => {
    const store = storeWithThreeSteps();
    store.getState().setDataUntracked("a", { generating: true });
    store.getState().undo();
    expect(dataOf(store, "a").generating).toBe(true);
    expect(dataOf(store, "a").prompt).toBeUndefined();
    store.getState().redo();
    expect(dataOf(store, "a")).toMatchObject({ generating: true, prompt: "cat" });
    store.getState().setDataUntracked("a", { generating: false });
    store.getState().undo();
    expect(dataOf(store, "a").generating).toBeFalsy();
  });

  it("clearing the history keeps the canvas and leaves nothing to undo or redo", () => {
    const store = storeWithThreeSteps();
    store.getState().undo();
    const { nodes, edges } = store.getState();
    store.getState().clear();
    expect(store.getState()).toMatchObject({ nodes, edges, pastStates: [], futureStates: [] });
  });
});

describe("connecting nodes", () => {
  const uuid = () => "00000000-0000-0000-0000-000000000000";

  it("fills a blank media prompt from a text source in the same entry", () => {
    const store = storeWith({ nodes: [node("t", "text", { content: "  a red fox " }), node("i", "image", { prompt: " " })], edges: [] });
    expect(connectNodes(store, "t", "i", uuid)).toBe(true);
    expect(store.getState().edges).toEqual([{ id: "e-t-i-0000000000000", source: "t", target: "i", type: "animated" }]);
    expect(dataOf(store, "i").prompt).toBe("a red fox");
    expect(store.getState().pastStates).toHaveLength(1);
  });

  it.each([
    ["itself", "t", "t"],
    ["a locked node", "t", "locked"],
    ["a group", "t", "g"],
    ["an already joined node", "t", "i"],
  ])("refuses a connection to %s", (_case, source, target) => {
    const store = storeWith({
      nodes: [node("t"), node("i", "image", { prompt: "keep" }), node("locked", "image", { locked: true }), node("g", "group")],
      edges: [edge("t", "i")],
    });
    const before = store.getState();
    expect(connectNodes(store, source, target)).toBe(false);
    expect(store.getState()).toBe(before);
  });
});
