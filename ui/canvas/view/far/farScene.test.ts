import { getBezierPath, Position, type InternalNode } from "@xyflow/react";
import { curveBetween, farScene, viewBounds, type FlowView, type SceneEdge, type SceneNode } from "./farScene";
import { paintedNodesChanged, paintedNodesOf, sceneNodeOf } from "./sceneOfFlow";

function node(id: string, x: number, y: number, extra: Partial<SceneNode> = {}): SceneNode {
  const width = 100;
  const height = 50;
  return {
    id,
    type: "text",
    x,
    y,
    width,
    height,
    z: 0,
    selected: false,
    hidden: false,
    data: {},
    output: { x: x + width + 40, y: y + height / 2 },
    input: { x: x - 40, y: y + height / 2 },
    ...extra,
  };
}

const edge = (source: string, target: string, extra: Partial<SceneEdge> = {}): SceneEdge => ({
  id: `${source}>${target}`,
  source,
  target,
  selected: false,
  hidden: false,
  ...extra,
});

// At zoom 0.1, translated by (100, 50): the pane of 800 x 600 shows canvas x -1000..7000, y -500..5500.
const VIEW: FlowView = { x: 100, y: 50, zoom: 0.1, width: 800, height: 600 };
const nothingInFull = () => false;
const ids = (nodes: SceneNode[]) => nodes.map((n) => n.id);

describe("the far layer's scene", () => {
  it("sees the part of the canvas the pane shows", () => {
    expect(viewBounds(VIEW)).toEqual({ left: -1000, top: -500, right: 7000, bottom: 5500 });
  });

  it.each<[string, SceneNode, boolean]>([
    ["inside", node("a", 0, 0), true],
    ["reaching in from the left", node("a", -1090, 0), true],
    ["just left of the pane", node("a", -1101, 0), false],
    ["reaching in from below", node("a", 0, 5500), true],
    ["just below the pane", node("a", 0, 5501), false],
    ["right of the pane", node("a", 7001, 0), false],
    ["hidden", node("a", 0, 0, { hidden: true }), false],
  ])("frames exactly the nodes in view: %s", (_what, frame, shown) => {
    expect(ids(farScene([frame], [], VIEW, nothingInFull).over)).toEqual(shown ? ["a"] : []);
  });

  it("leaves the nodes the component draws in full to it, with their edges", () => {
    const nodes = [node("a", 0, 0), node("b", 300, 0), node("c", 600, 0)];
    const scene = farScene(nodes, [edge("a", "b"), edge("b", "c"), edge("c", "a")], VIEW, (id) => id === "b");
    expect(ids(scene.over)).toEqual(["a", "c"]);
    expect(scene.curves.map((c) => c.id)).toEqual(["c>a"]);
  });

  it("draws groups under the edges and the rest over them, raised nodes last, in the store's order otherwise", () => {
    const scene = farScene(
      [node("raised", 0, 0, { z: 1000 }), node("a", 0, 100), node("group", 0, 0, { z: -1 }), node("b", 0, 200)],
      [],
      VIEW,
      nothingInFull,
    );
    expect(ids(scene.under)).toEqual(["group"]);
    expect(ids(scene.over)).toEqual(["a", "b", "raised"]);
  });

  it.each<[string, SceneNode[], SceneEdge, boolean]>([
    ["both ends in view", [node("a", 0, 0), node("b", 300, 0)], edge("a", "b"), true],
    ["both ends out of view, crossing it", [node("a", -3000, 0), node("b", 9000, 0)], edge("a", "b"), true],
    ["wholly out of view", [node("a", 8000, 0), node("b", 9000, 0)], edge("a", "b"), false],
    ["hidden", [node("a", 0, 0), node("b", 300, 0)], edge("a", "b", { hidden: true }), false],
    ["to a hidden node", [node("a", 0, 0), node("b", 300, 0, { hidden: true })], edge("a", "b"), false],
    ["to a node not on the canvas", [node("a", 0, 0)], edge("a", "gone"), false],
    ["from a group without handles", [node("g", 0, 0, { output: null }), node("b", 300, 0)], edge("g", "b"), false],
  ])("draws an edge as a curve when it shows: %s", (_what, nodes, one, shown) => {
    expect(farScene(nodes, [one], VIEW, nothingInFull).curves.length).toBe(shown ? 1 : 0);
  });

  it.each([
    ["forward", { x: 0, y: 0 }, { x: 300, y: 120 }],
    ["backward", { x: 300, y: 0 }, { x: 0, y: 120 }],
  ])("bends a curve as the component's edges do: %s", (_what, from, to) => {
    const { c1, c2 } = curveBetween("e", false, from, to);
    const [path] = getBezierPath({ sourceX: from.x, sourceY: from.y, sourcePosition: Position.Right, targetX: to.x, targetY: to.y, targetPosition: Position.Left });
    expect(`M${from.x},${from.y} C${c1.x},${c1.y} ${c2.x},${c2.y} ${to.x},${to.y}`).toBe(path);
  });
});

describe("a component node in the far scene", () => {
  const internal = (extra: Record<string, unknown>) =>
    ({
      id: "m",
      type: "image",
      data: {},
      position: { x: 16, y: 42 },
      measured: { width: 220, height: 120 },
      internals: { positionAbsolute: { x: 1016, y: 2042 }, z: 1, userNode: {} },
      ...extra,
    }) as unknown as InternalNode;

  it("sits at its position through its group, at its frame's size, with edges meeting its handles' outer sides", () => {
    const handleBounds = {
      source: [{ id: null, type: "source", position: Position.Right, x: 238, y: 49, width: 22, height: 22 }],
      target: [{ id: null, type: "target", position: Position.Left, x: -40, y: 49, width: 22, height: 22 }],
    };
    const scene = sceneNodeOf(internal({ data: { width: 220, height: 120 }, internals: { positionAbsolute: { x: 1016, y: 2042 }, z: 1, userNode: {}, handleBounds } }));
    expect(scene).toMatchObject({ x: 1016, y: 2042, width: 220, height: 120, z: 1, output: { x: 1016 + 260, y: 2042 + 60 }, input: { x: 1016 - 40, y: 2042 + 60 } });
  });

  it.each<[string, Record<string, unknown>, { width: number; height: number }]>([
    // The frame draws a kind with a size in its data at that size, whatever the component counts with.
    ["a media node without a size of its own", { width: 220, height: 120 }, { width: 480, height: 270 }],
    ["a group at its own size", { type: "group", width: 500, height: 330 }, { width: 500, height: 330 }],
    ["a group without one, as measured", { type: "group" }, { width: 220, height: 120 }],
  ])("is framed at the size its frame element draws: %s", (_what, extra, size) => {
    expect(sceneNodeOf(internal(extra))).toMatchObject(size);
  });

  it("takes its layer from its style before the one the component works out", () => {
    expect(sceneNodeOf(internal({ type: "group", style: { zIndex: -1 } }))?.z).toBe(-1);
    expect(sceneNodeOf(internal({}))?.z).toBe(1);
  });

  it("takes the frame's handles while the component has measured none, and a group has none", () => {
    expect(sceneNodeOf(internal({}))).toMatchObject({ output: { x: 1016 + 520, y: 2042 + 135 }, input: { x: 976, y: 2042 + 135 } });
    expect(sceneNodeOf(internal({ type: "group" }))).toMatchObject({ output: null, input: null });
  });

  it("is left out while it has no size", () => {
    expect(sceneNodeOf(internal({ type: "group", measured: {} }))).toBeNull();
  });
});

describe("what the far layer painted of the nodes", () => {
  const user = { id: "a" };
  const at = (id: string, x: number, userNode: unknown = user) =>
    [id, { id, internals: { positionAbsolute: { x, y: 0 }, userNode } }] as [string, InternalNode];
  const lookup = (...entries: [string, InternalNode][]) => new Map(entries);
  const painted = paintedNodesOf(lookup(at("a", 0), at("b", 10), at("dragged", 20)), (id) => id === "dragged");

  it.each<[string, Map<string, InternalNode>, boolean]>([
    ["nothing", lookup(at("a", 0), at("b", 10), at("dragged", 20)), false],
    ["only a node drawn in full moved", lookup(at("a", 0), at("b", 10), at("dragged", 99)), false],
    ["a painted node moved (a group's member with its group)", lookup(at("a", 0), at("b", 11), at("dragged", 20)), true],
    ["a painted node changed", lookup(at("a", 0, { id: "a", selected: true }), at("b", 10), at("dragged", 20)), true],
    ["a node came", lookup(at("a", 0), at("b", 10), at("c", 30), at("dragged", 20)), true],
    ["a node went", lookup(at("a", 0), at("dragged", 20)), true],
  ])("has changed: %s", (_what, now, changed) => {
    expect(paintedNodesChanged(painted, now, (id) => id === "dragged")).toBe(changed);
  });
});
