// @vitest-environment happy-dom
import type { InternalNode, ReactFlowStoreApi } from "@xyflow/react";
import { createStore } from "zustand/vanilla";
import type { NodeChange } from "../store/nodeChanges";
import { endsDrag, liveMovesOf, moveInComponent } from "./dragMotion";
import { canvasViewSettings } from "./wiring/viewSettings";

function internal(id: string, x: number, y: number, parent?: { id: string; x: number; y: number }): InternalNode {
  return {
    id,
    parentId: parent?.id,
    position: { x, y },
    data: {},
    measured: { width: 100, height: 50 },
    internals: { positionAbsolute: { x: x + (parent?.x ?? 0), y: y + (parent?.y ?? 0) }, z: 0, userNode: { id, position: { x, y }, data: {} } },
  } as InternalNode;
}

/**
 * The component's stores with a group "g" at (1000, 1000) holding "m", free nodes "a" and "b", "far"
 * right of the pane with an edge to "a", and a 1000 x 500 pane at zoom 1.
 */
function componentStores() {
  const nodes = [
    internal("a", 0, 0),
    internal("b", 200, 0),
    internal("g", 1000, 1000),
    internal("m", 10, 20, { id: "g", x: 1000, y: 1000 }),
    internal("far", 2000, 100),
  ];
  const nodeLookup = new Map(nodes.map((node) => [node.id, node]));
  const parentLookup = new Map([["g", new Map([["m", nodeLookup.get("m")!]])]]);
  const nodesStore = createStore(() => ({ nodes: [], nodeLookup, parentLookup, nodesInitialized: true }));
  const published: string[][] = [];
  const redrawn: string[][] = [];
  const pubSub = { publishNodes: (ids: Set<string>) => published.push([...ids]), publishEdges: (ids: Set<string>) => redrawn.push([...ids]) };
  const optionsStore = createStore(() => ({ pubSub, domNode: null }));
  const viewportStore = createStore(() => ({ transform: [0, 0, 1] as [number, number, number], width: 1000, height: 500 }));
  const recounts = { count: 0 };
  nodesStore.subscribe(() => recounts.count++);
  const edge = { edgeId: "e", source: "far", target: "a", sourceHandle: null, targetHandle: null };
  const connectionLookup = new Map([["a", new Map([["k", edge]])], ["far", new Map([["k", edge]])]]);
  const edgeLookup = new Map([["e", { id: "e", source: "far", target: "a" }]]);
  const edgesStore = createStore(() => ({ edges: [], edgeLookup, connectionLookup }));
  const stores = { nodesStore, edgesStore, optionsStore, viewportStore } as unknown as ReactFlowStoreApi;
  return { stores, nodeLookup, edgeLookup, published, redrawn, recounts };
}

const move = (id: string, x: number, y: number, dragging?: boolean): NodeChange => ({ type: "position", id, position: { x, y }, dragging });

describe("a drag shown by the canvas component alone", () => {
  it.each<[string, NodeChange[], boolean]>([
    ["moves of dragged nodes", [move("a", 5, 5, true), move("m", 1, 1, true)], true],
    ["a dragged group, whose members move with it", [move("a", 5, 5, true), move("g", 9, 9, true)], false],
    ["the last report of a drag", [move("a", 5, 5, false)], false],
    ["a move outside a drag", [move("a", 5, 5)], false],
    ["a move beside another change", [move("a", 5, 5, true), { type: "select", id: "b", selected: true }], false],
    ["no change at all", [], false],
  ])("takes %s: %s", (_what, changes, taken) => {
    expect(liveMovesOf(changes, componentStores().stores) !== null).toBe(taken);
  });

  it("tells the end of a drag by a move whose flag is cleared", () => {
    expect(endsDrag([move("a", 1, 1, true)])).toBe(false);
    expect(endsDrag([move("a", 1, 1, false), move("b", 1, 1, false)])).toBe(true);
    expect(endsDrag([{ type: "select", id: "a", selected: true }])).toBe(false);
  });

  it("moves only the dragged nodes, members relative to their group, and has the component draw again only the edges they stretch", () => {
    const { stores, nodeLookup, edgeLookup, published, redrawn, recounts } = componentStores();
    const untouched = nodeLookup.get("b");
    const stretched = edgeLookup.get("e");
    moveInComponent(stores, [
      { id: "a", position: { x: 30, y: 40 } },
      { id: "m", position: { x: 15, y: 25 } },
    ]);
    expect(nodeLookup.get("a")).toMatchObject({ position: { x: 30, y: 40 }, dragging: true, internals: { positionAbsolute: { x: 30, y: 40 } } });
    expect(nodeLookup.get("m")!.internals.positionAbsolute).toEqual({ x: 1015, y: 1025 });
    expect(nodeLookup.get("b")).toBe(untouched);
    expect(published).toEqual([]);
    expect(redrawn).toEqual([["e"]]);
    expect(edgeLookup.get("e")).not.toBe(stretched);
    expect(edgeLookup.get("e")).toEqual(stretched);
    expect(recounts.count).toBe(0);
  });

  it("tells the moved nodes' subscribers while the minimap, which draws them from those notices, is shown", () => {
    const { stores, published, redrawn } = componentStores();
    canvasViewSettings.setState({ showMinimap: true });
    try {
      moveInComponent(stores, [{ id: "a", position: { x: 30, y: 40 } }]);
    } finally {
      canvasViewSettings.setState({ showMinimap: false });
    }
    expect(published).toEqual([["a"]]);
    expect(redrawn).toEqual([]);
  });

  // Each step moves a node to (x, y) and gives the number of recounts so far. "a" and its edge to
  // "far" start in the pane; "far" starts outside it.
  it.each<[string, [string, number, number, number][]]>([
    ["a dragged node that never was drawn enters the pane", [["far", 900, 100, 1]]],
    ["a dragged node and its edge leave the pane: they stay drawn, uncounted", [["a", 1200, 600, 0], ["a", 1300, 700, 0]]],
    ["a dragged node comes back into the pane it left: still drawn", [["a", 1200, 400, 0], ["a", 900, 100, 0]]],
    ["a dragged node leaves, and another enters: one count, which forgets what left", [["a", 1200, 400, 0], ["far", 900, 100, 1], ["a", 800, 100, 2]]],
  ])("counts the drawn elements again only when something not drawn comes into the pane: %s", (_what, steps) => {
    const { stores, recounts } = componentStores();
    for (const [id, x, y, count] of steps) {
      moveInComponent(stores, [{ id, position: { x, y } }]);
      expect(recounts.count).toBe(count);
    }
  });

  it.each<[string, (stores: ReactFlowStoreApi) => void]>([
    ["a new node list (the drop)", (stores) => stores.nodesStore.setState({ nodes: [] })],
    ["a new edge list", (stores) => stores.edgesStore.setState({ edges: [] })],
    ["a new viewport", (stores) => stores.viewportStore.setState({ transform: [0, 0, 1] })],
  ])("forgets what left the pane once the component counted by itself, on %s", (_what, count) => {
    const { stores, recounts } = componentStores();
    moveInComponent(stores, [{ id: "a", position: { x: 1200, y: 400 } }]);
    count(stores);
    const before = recounts.count;
    moveInComponent(stores, [{ id: "a", position: { x: 900, y: 100 } }]);
    expect(recounts.count).toBe(before + 1);
  });
});
