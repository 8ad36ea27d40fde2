import { node } from "../testSupport";
import { nodeSize } from "../model/sizes";
import { resizeNodeUntracked } from "../store/memberPlaces";
import { beginCompoundEdit } from "../store/compoundEdit";
import type { CanvasStore } from "../store/canvasStore";
import type { CanvasNode, XY } from "../model/types";
import {
  alignSelectedNodes,
  arrangeSelectedNodes,
  distributeSelectedNodes,
  matchSelectedSize,
  runLayoutCommand,
  toggleSelectedArrangement,
} from "./layoutCommands";
import { EQUAL_SPREADS_WARNING } from "./model/spacing";
import type { LayoutContext } from "./layoutContext";
import { box, layoutFixture } from "./testSupport";

type Run = (context: LayoutContext) => unknown;

describe("layout commands move the selection as one undo step, saved at once", () => {
  it.each<[string, CanvasNode[], Run, Record<string, XY>]>([
    [
      "align top",
      [box("a", 0, 10), box("b", 200, 40), box("c", 400, 70)],
      (c) => alignSelectedNodes("top", c),
      { a: { x: 0, y: 10 }, b: { x: 200, y: 10 }, c: { x: 400, y: 10 } },
    ],
    [
      "align bottom, each by its own height",
      [box("a", 0, 0, 100, 50), box("b", 200, 100, 100, 120)],
      (c) => alignSelectedNodes("bottom", c),
      { a: { x: 0, y: 170 }, b: { x: 200, y: 100 } },
    ],
    [
      "align right, each by its own width",
      [box("a", 0, 0, 300), box("b", 50, 200, 100)],
      (c) => alignSelectedNodes("right", c),
      { a: { x: 0, y: 0 }, b: { x: 200, y: 200 } },
    ],
    [
      "distribute along the wider axis, ordered by position (gap (300 - 200) / 2)",
      [box("far", 300, 0), box("first", 0, 5), box("middle", 30, 0)],
      distributeSelectedNodes,
      { far: { x: 300, y: 0 }, first: { x: 0, y: 5 }, middle: { x: 150, y: 0 } },
    ],
    [
      "distribute with a negative gap overlaps evenly",
      [box("a", 0, 0), box("b", 0, 10), box("c", 0, 100)],
      distributeSelectedNodes,
      { a: { x: 0, y: 0 }, b: { x: 0, y: 50 }, c: { x: 0, y: 100 } },
    ],
    [
      "a column becomes a row at least 80 apart",
      [box("a", 0, 0), box("b", 0, 30)],
      toggleSelectedArrangement,
      { a: { x: 0, y: 0 }, b: { x: 80, y: 0 } },
    ],
    [
      "grid of 5 takes 3 columns with cells of the largest size plus 40",
      [box("e", 0, 40), box("a", 0, 0, 100, 50), box("b", 10, 0), box("c", 20, 0, 120), box("d", 30, 0)],
      (c) => arrangeSelectedNodes("grid", c),
      // Ordered by y, ties by x: a b c d e; cells 160 x 140.
      { a: { x: 0, y: 0 }, b: { x: 160, y: 0 }, c: { x: 320, y: 0 }, d: { x: 0, y: 140 }, e: { x: 160, y: 140 } },
    ],
    [
      "a horizontal row from the top-left corner, by x then y",
      [box("b", 500, 0, 60), box("a", 100, 50, 100)],
      (c) => arrangeSelectedNodes("horizontal", c),
      { b: { x: 240, y: 0 }, a: { x: 100, y: 0 } },
    ],
    [
      "a vertical column from the top-left corner, by y then x",
      [box("b", 0, 300, 100, 30), box("a", 50, 100, 100, 70)],
      (c) => arrangeSelectedNodes("vertical", c),
      { a: { x: 0, y: 100 }, b: { x: 0, y: 210 } },
    ],
  ])("%s", (_name, nodes, run, expected) => {
    const fixture = layoutFixture(nodes);
    run(fixture.context);
    expect(fixture.stored()).toEqual(expected);
    expect(fixture.steps()).toBe(1);
    expect(fixture.saves()).toBe(1);
    fixture.store.getState().undo();
    expect(fixture.stored()).toEqual(Object.fromEntries(nodes.map((n) => [n.id, n.position])));
  });

  it("switches a row to a column in selection order, stepping by the first two's distance", () => {
    const fixture = layoutFixture([box("a", 0, 0), box("b", 120, 0), box("c", 300, 50)]);
    fixture.store.setState({ selectionOrder: ["b", "a", "c"] });
    toggleSelectedArrangement(fixture.context);
    expect(fixture.stored()).toEqual({ b: { x: 120, y: 0 }, a: { x: 120, y: 120 }, c: { x: 120, y: 240 } });
  });
});

describe("layout commands measure nodes as the canvas store keeps them", () => {
  // Text nodes keep their size in their data; the store holds no measured sizes.
  const text = (id: string, x: number, y: number, width = 300, height = 150) =>
    node(id, "text", { width, height }, { position: { x, y }, selected: true });
  const at = (id: string, type: string, x: number, y: number, extra: Partial<CanvasNode> = {}) =>
    node(id, type, {}, { position: { x, y }, selected: true, ...extra });

  it.each<[string, CanvasNode[], Run, Record<string, XY>]>([
    ["a row of two 300 x 150 text nodes", [text("a", 0, 0), text("b", 100, 0)], (c) => arrangeSelectedNodes("horizontal", c), { a: { x: 0, y: 0 }, b: { x: 340, y: 0 } }],
    ["a column of two 300 x 150 text nodes", [text("a", 0, 0), text("b", 0, 50)], (c) => arrangeSelectedNodes("vertical", c), { a: { x: 0, y: 0 }, b: { x: 0, y: 190 } }],
    [
      "a grid in cells of the largest data size",
      [text("a", 0, 0), text("b", 10, 0), text("c", 20, 0, 100, 50), text("d", 30, 0)],
      (c) => arrangeSelectedNodes("grid", c),
      { a: { x: 0, y: 0 }, b: { x: 340, y: 0 }, c: { x: 0, y: 190 }, d: { x: 340, y: 190 } },
    ],
    ["align right by data widths", [text("a", 0, 0), text("b", 500, 200, 200, 100)], (c) => alignSelectedNodes("right", c), { a: { x: 400, y: 0 }, b: { x: 500, y: 200 } }],
    ["align bottom by data heights", [text("a", 0, 0), text("b", 400, 300, 200, 100)], (c) => alignSelectedNodes("bottom", c), { a: { x: 0, y: 250 }, b: { x: 400, y: 300 } }],
    [
      "distribute by data widths (gap (1000 - 400) / 2)",
      [text("a", 0, 0), text("b", 100, 0, 100), text("c", 1000, 0)],
      distributeSelectedNodes,
      { a: { x: 0, y: 0 }, b: { x: 600, y: 0 }, c: { x: 1000, y: 0 } },
    ],
    [
      "a group by its own size",
      [at("g", "group", 0, 0, { width: 400, height: 300 }), text("t", 100, 500)],
      (c) => arrangeSelectedNodes("horizontal", c),
      { g: { x: 0, y: 0 }, t: { x: 440, y: 0 } },
    ],
    ["a node of no known size at 200 x 100", [at("f", "foo", 0, 0), text("t", 10, 0)], (c) => arrangeSelectedNodes("horizontal", c), { f: { x: 0, y: 0 }, t: { x: 240, y: 0 } }],
  ])("%s", (_name, nodes, run, expected) => {
    const fixture = layoutFixture(nodes);
    run(fixture.context);
    expect(fixture.stored()).toEqual(expected);
    expect(fixture.steps()).toBe(1);
  });

  // Nodes made on the canvas have no data size until the canvas is read again; they are drawn at their kind's.
  it.each<[string, CanvasNode[], Run, Record<string, XY>]>([
    ["a row of a new video node and a text node", [at("v", "video", 0, 0), text("t", 100, 0)], (c) => arrangeSelectedNodes("horizontal", c), { v: { x: 0, y: 0 }, t: { x: 456, y: 0 } }],
    ["a column of a new audio node and a text node", [at("s", "audio", 0, 0), text("t", 0, 10)], (c) => arrangeSelectedNodes("vertical", c), { s: { x: 0, y: 0 }, t: { x: 0, y: 120 } }],
  ])("%s, by the new node's drawn size", (_name, made, run, expected) => {
    const fixture = layoutFixture([], [], made);
    run(fixture.context);
    expect(fixture.stored()).toEqual(expected);
    expect(fixture.steps()).toBe(1);
  });

  it("matches sizes from the data, a new node counting at the size it is drawn", () => {
    const fixture = layoutFixture([], [], [text("a", 0, 0), at("v", "video", 500, 0)]);
    matchSelectedSize("max", fixture.context);
    const [a, v] = fixture.store.getState().nodes;
    expect(a!.data).toMatchObject({ width: 416, height: 234 });
    expect(v!.data.width).toBeUndefined();
    expect(fixture.steps()).toBe(1);
  });
});

describe("an arrangement made before its nodes took their media's sizes", () => {
  // Imported pictures start at the default size and grow to their own once stored and measured.
  const imported = () => [box("a", 0, 0, 480, 270), box("b", 30, 30, 480, 270), box("c", 60, 60, 480, 270), box("d", 90, 90, 480, 270)];
  const tall = { width: 480, height: 960 };

  it.each<[string, Parameters<typeof arrangeSelectedNodes>[0], Record<string, XY>]>([
    ["grid: the rows move apart for the tallest", "grid", { a: { x: 0, y: 0 }, b: { x: 520, y: 0 }, c: { x: 0, y: 1000 }, d: { x: 520, y: 1000 } }],
    ["column: each node below the one above as it is now", "vertical", { a: { x: 0, y: 0 }, b: { x: 0, y: 1000 }, c: { x: 0, y: 1310 }, d: { x: 0, y: 1620 } }],
  ])("%s", async (_case, arrangement, places) => {
    const { store, context, stored, steps } = layoutFixture(imported());
    arrangeSelectedNodes(arrangement, context);
    resizeNodeUntracked(store, "a", tall);
    resizeNodeUntracked(store, "d", tall);
    await Promise.resolve();
    expect(stored()).toEqual(places);
    // Undone at once, as the one step it was: the later placing is part of it.
    expect(steps()).toBe(1);
    store.getState().undo();
    expect(stored()).toMatchObject({ a: { x: 0, y: 0 }, b: { x: 30, y: 30 } });
  });

  it.each<[string, (store: CanvasStore) => void, Record<string, XY>]>([
    [
      "a node moved",
      (store) => {
        store.getState().updateNode("b", { position: { x: 2000, y: 0 } });
        resizeNodeUntracked(store, "a", tall);
      },
      { a: { x: 0, y: 0 }, b: { x: 2000, y: 0 }, c: { x: 0, y: 310 }, d: { x: 520, y: 310 } },
    ],
    [
      "a node being resized by its handle",
      (store) => {
        beginCompoundEdit(store);
        store.getState().updateNodeData("a", tall);
      },
      { a: { x: 0, y: 0 }, b: { x: 520, y: 0 }, c: { x: 0, y: 310 }, d: { x: 520, y: 310 } },
    ],
  ])("is held no longer once the user changes the canvas: %s", async (_case, change, places) => {
    const { store, context, stored } = layoutFixture(imported());
    arrangeSelectedNodes("grid", context);
    change(store);
    await Promise.resolve();
    expect(stored()).toEqual(places);
  });
});

describe("layout commands that find nothing to do", () => {
  it.each<[string, CanvasNode[], Run, string[]]>([
    ["align of nodes already aligned", [box("a", 0, 10), box("b", 200, 10)], (c) => alignSelectedNodes("top", c), []],
    ["align with one node selected", [box("a", 0, 10), box("b", 0, 50, 100, 100, { selected: false })], (c) => alignSelectedNodes("top", c), []],
    ["distribute with two nodes", [box("a", 0, 0), box("b", 300, 40)], distributeSelectedNodes, []],
    ["distribute of nodes already even", [box("a", 0, 0), box("b", 150, 0), box("c", 300, 0)], distributeSelectedNodes, []],
    ["distribute of nodes on one point", [box("a", 5, 5), box("b", 5, 5), box("c", 5, 5)], distributeSelectedNodes, [EQUAL_SPREADS_WARNING]],
    ["toggle with equal spreads", [box("a", 0, 0), box("b", 50, 50)], toggleSelectedArrangement, []],
    ["toggle with one node", [box("a", 0, 0)], toggleSelectedArrangement, []],
    ["match size of equal nodes", [box("a", 0, 0), box("b", 300, 0)], (c) => matchSelectedSize("max", c), []],
    ["arrange of a row already arranged", [box("a", 0, 0), box("b", 140, 0)], (c) => arrangeSelectedNodes("horizontal", c), []],
  ])("%s records no step and saves nothing", (_name, nodes, run, warnings) => {
    const fixture = layoutFixture(nodes);
    const before = fixture.store.getState().nodes;
    run(fixture.context);
    expect(fixture.store.getState().nodes).toBe(before);
    expect(fixture.steps()).toBe(0);
    expect(fixture.saves()).toBe(0);
    expect(fixture.notices).toEqual(warnings.map((message) => ({ kind: "warning", message })));
  });
});

describe("match size", () => {
  const nodes = () => [
    box("small", 0, 0, 130, 300),
    node("g", "group", {}, { position: { x: 500, y: 0 }, width: 400, height: 80, selected: true }),
    box("same", 0, 500, 130, 80),
  ];

  it.each([
    ["min", { width: 130, height: 80 }, ["small", "g"]],
    ["max", { width: 400, height: 300 }, ["small", "g", "same"]],
  ] as const)("%s gives each differing node both targets, groups on the node, others in their data", (match, size, changed) => {
    const fixture = layoutFixture(nodes());
    const before = new Map(fixture.store.getState().nodes.map((n) => [n.id, n]));
    matchSelectedSize(match, fixture.context);
    const after = new Map(fixture.store.getState().nodes.map((n) => [n.id, n]));
    expect([...after.values()].filter((n) => n !== before.get(n.id)).map((n) => n.id)).toEqual(changed);
    expect(after.get("g")).toMatchObject(size);
    expect(after.get("g")!.data.width).toBeUndefined();
    expect(after.get("small")!.data).toMatchObject(size);
    expect(fixture.steps()).toBe(1);
  });
});

describe("members of groups are placed by where they are drawn", () => {
  // Group at (100, 100); its member stored at (16, 42) is drawn at (116, 142).
  const grouped = (groupHeight = 200) => [
    node("g", "group", {}, { position: { x: 100, y: 100 }, width: 300, height: groupHeight }),
    box("m", 16, 42, 100, 100, { parentId: "g", extent: "parent" }),
    box("free", 200, 400),
  ];

  it("aligns a free node with a member, leaving the member's stored position relative", () => {
    const fixture = layoutFixture(grouped());
    alignSelectedNodes("left", fixture.context);
    expect(fixture.drawn()).toMatchObject({ m: { x: 116, y: 142 }, free: { x: 116, y: 400 } });
    expect(fixture.stored().m).toEqual({ x: 16, y: 42 });
  });

  it("writes a member back relative to its group", () => {
    const fixture = layoutFixture(grouped(500));
    alignSelectedNodes("bottom", fixture.context);
    expect(fixture.drawn()).toMatchObject({ m: { x: 116, y: 400 }, free: { x: 200, y: 400 } });
    expect(fixture.stored().m).toEqual({ x: 16, y: 300 });
  });

  // A member placed beyond its group's edge stands where the command put it: the group grows to hold
  // it, moving left or up with its members kept where they are drawn.
  it.each<[string, Run, XY, XY, { g: XY; width: number; height: number }]>([
    ["align right with a free node beyond the group", (c) => alignSelectedNodes("right", c), { x: 600, y: 400 }, { x: 600, y: 142 }, { g: { x: 100, y: 100 }, width: 600, height: 200 }],
    ["align bottom with a free node below the group", (c) => alignSelectedNodes("bottom", c), { x: 200, y: 400 }, { x: 116, y: 400 }, { g: { x: 100, y: 100 }, width: 300, height: 400 }],
    ["align top with a free node above the group", (c) => alignSelectedNodes("top", c), { x: 200, y: -300 }, { x: 116, y: -300 }, { g: { x: 100, y: -300 }, width: 300, height: 600 }],
  ])("%s grows the group to hold the member", (_name, run, free, member, group) => {
    const nodes = grouped();
    nodes[2]!.position = free;
    const fixture = layoutFixture(nodes);
    run(fixture.context);
    const g = fixture.store.getState().nodes[0]!;
    expect({ g: g.position, width: g.width, height: g.height }).toEqual(group);
    expect(fixture.drawn().m).toEqual(member);
    expect(fixture.steps()).toBe(1);
  });

  it("arranges members and a free node left of their group as a row, each member in the row and inside the group", () => {
    // Held at the group's left edge, both members would be stored at (0, 42), one over the other.
    const fixture = layoutFixture([
      node("g", "group", {}, { position: { x: 0, y: 0 }, width: 300, height: 200 }),
      box("m1", 16, 42, 100, 100, { parentId: "g", extent: "parent" }),
      box("m2", 150, 42, 100, 100, { parentId: "g", extent: "parent" }),
      box("f", -500, 42),
    ]);
    arrangeSelectedNodes("horizontal", fixture.context);
    expect(fixture.drawn()).toMatchObject({ f: { x: -500, y: 42 }, m1: { x: -360, y: 42 }, m2: { x: -220, y: 42 } });
    expect(fixture.store.getState().nodes[0]).toMatchObject({ position: { x: -360, y: 0 }, width: 660, height: 200 });
    expect(everyMemberInside(fixture.store.getState().nodes)).toBe(true);
  });
});

/** Whether every member lies within its group's box. */
function everyMemberInside(nodes: readonly CanvasNode[]): boolean {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  return nodes.every((n) => {
    const group = n.parentId === undefined ? undefined : byId.get(n.parentId);
    if (!group) return true;
    const [size, room] = [nodeSize(n), nodeSize(group)];
    return n.position.x >= 0 && n.position.y >= 0 && n.position.x + size.width <= room.width && n.position.y + size.height <= room.height;
  });
}

describe("match size over groups keeps their members where they are, each inside its group", () => {
  // The outer group o holds the group i and the node q; i holds p. A free node f of 300 x 150.
  const nested = (selected: string[], free = { width: 300, height: 150 }) =>
    [
      node("o", "group", {}, { position: { x: 0, y: 0 }, width: 800, height: 600 }),
      node("i", "group", {}, { position: { x: 16, y: 42 }, width: 500, height: 300, parentId: "o", extent: "parent" }),
      box("p", 16, 42, 300, 200, { parentId: "i", extent: "parent" }),
      box("q", 600, 200, 150, 100, { parentId: "o", extent: "parent" }),
      box("f", 1000, 0, free.width, free.height),
    ].map((n) => ({ ...n, selected: selected.includes(n.id) }));
  const sizes = (fixture: ReturnType<typeof layoutFixture>) =>
    Object.fromEntries(fixture.store.getState().nodes.map((n) => [n.id, [nodeSize(n).width, nodeSize(n).height]]));

  it.each<[string, string[], "min" | "max", { width: number; height: number } | undefined, Record<string, number[]>]>([
    // A group stops at what holds its members: o at q's right edge and i's bottom, i at p's.
    ["min: a group with a nested group", ["o", "f"], "min", undefined, { o: [750, 342], i: [500, 300], f: [300, 150] }],
    ["min: a nested group", ["i", "f"], "min", undefined, { o: [800, 600], i: [316, 242], f: [300, 150] }],
    ["min: a group and the nodes inside it, box-selected", ["o", "i", "p", "q", "f"], "min", undefined, { o: [750, 342], i: [500, 300], p: [300, 200], f: [300, 150] }],
    // A nested group grown past its group's edge grows that group in turn.
    ["max: a nested group", ["i", "f"], "max", { width: 1000, height: 700 }, { o: [1016, 742], i: [1000, 700], f: [1000, 700] }],
    ["max: a group with a nested group", ["o", "f"], "max", { width: 1000, height: 700 }, { o: [1000, 700], i: [500, 300], f: [1000, 700] }],
  ])("%s", (_name, selected, match, free, expected) => {
    const fixture = layoutFixture(nested(selected, free));
    const before = fixture.stored();
    matchSelectedSize(match, fixture.context);
    expect(sizes(fixture)).toMatchObject(expected);
    expect(fixture.stored()).toEqual(before);
    expect(everyMemberInside(fixture.store.getState().nodes)).toBe(true);
    expect(fixture.steps()).toBe(1);
  });

  it("leaves a group that already stands at what holds its members as it is", () => {
    const nodes = nested(["i", "f"]);
    nodes[1] = { ...nodes[1]!, width: 316, height: 242 };
    const fixture = layoutFixture(nodes.map((n) => (n.id === "f" ? { ...n, data: { ...n.data, width: 316, height: 242 } } : n)));
    expect(matchSelectedSize("min", fixture.context)).toBe(false);
    expect(fixture.steps()).toBe(0);
  });

  it("gives a group without members no less than a group's smallest size", () => {
    const fixture = layoutFixture([node("g", "group", {}, { position: { x: 0, y: 0 }, width: 400, height: 300, selected: true }), box("f", 500, 0, 50, 20)]);
    matchSelectedSize("min", fixture.context);
    expect(fixture.store.getState().nodes[0]).toMatchObject({ width: 120, height: 60 });
  });
});

describe("a group selected with its members moves as one, its members keeping their places in it", () => {
  // Group g at (100, 100), 300 x 200, holding m1 and m2 side by side; two free nodes. All selected,
  // as a selection box over them takes them.
  const canvas = () => [
    node("g", "group", {}, { position: { x: 100, y: 100 }, width: 300, height: 200, selected: true }),
    box("m1", 16, 42, 100, 100, { parentId: "g", extent: "parent" }),
    box("m2", 150, 42, 100, 100, { parentId: "g", extent: "parent" }),
    box("f1", 500, 100),
    box("f2", 900, 300),
  ];
  const members = { m1: { x: 16, y: 42 }, m2: { x: 150, y: 42 } };

  it.each<[string, Run, Record<string, XY>]>([
    ["align top", (c) => alignSelectedNodes("top", c), { g: { x: 100, y: 100 }, f1: { x: 500, y: 100 }, f2: { x: 900, y: 100 } }],
    ["align left", (c) => alignSelectedNodes("left", c), { g: { x: 100, y: 100 }, f1: { x: 100, y: 100 }, f2: { x: 100, y: 300 } }],
    ["align bottom, by the group's height", (c) => alignSelectedNodes("bottom", c), { g: { x: 100, y: 200 }, f1: { x: 500, y: 300 }, f2: { x: 900, y: 300 } }],
    ["align right, by the group's width", (c) => alignSelectedNodes("right", c), { g: { x: 700, y: 100 }, f1: { x: 900, y: 100 }, f2: { x: 900, y: 300 } }],
    ["distribute (gap (800 - 400) / 2)", distributeSelectedNodes, { g: { x: 100, y: 100 }, f1: { x: 600, y: 100 }, f2: { x: 900, y: 300 } }],
    ["a row becomes a column, 400 apart", toggleSelectedArrangement, { g: { x: 100, y: 100 }, f1: { x: 100, y: 500 }, f2: { x: 100, y: 900 } }],
    ["arrange as a row", (c) => arrangeSelectedNodes("horizontal", c), { g: { x: 100, y: 100 }, f1: { x: 440, y: 100 }, f2: { x: 580, y: 100 } }],
    ["arrange as a column", (c) => arrangeSelectedNodes("vertical", c), { g: { x: 100, y: 100 }, f1: { x: 100, y: 340 }, f2: { x: 100, y: 480 } }],
    ["arrange as a grid of 2 columns, cells 340 x 240", (c) => arrangeSelectedNodes("grid", c), { g: { x: 100, y: 100 }, f1: { x: 440, y: 100 }, f2: { x: 100, y: 340 } }],
  ])("%s", (_name, run, expected) => {
    const fixture = layoutFixture(canvas());
    run(fixture.context);
    expect(fixture.stored()).toEqual({ ...expected, ...members });
    expect(fixture.steps()).toBe(1);
    expect(fixture.saves()).toBe(1);
    fixture.store.getState().undo();
    expect(fixture.stored()).toEqual(Object.fromEntries(canvas().map((n) => [n.id, n.position])));
  });

  it("match size gives the free nodes the group's size and leaves its members as they are", () => {
    const fixture = layoutFixture(canvas());
    matchSelectedSize("max", fixture.context);
    const sizes = Object.fromEntries(fixture.store.getState().nodes.map((n) => [n.id, nodeSize(n)]));
    const member = { width: 100, height: 100 };
    const group = { width: 300, height: 200 };
    expect(sizes).toEqual({ g: group, m1: member, m2: member, f1: group, f2: group });
    expect(fixture.stored()).toEqual(Object.fromEntries(canvas().map((n) => [n.id, n.position])));
    expect(fixture.steps()).toBe(1);
  });

  it("with only the group and its members selected there is nothing to place", () => {
    const nodes = canvas().map((n) => (n.id.startsWith("f") ? { ...n, selected: false } : n));
    const fixture = layoutFixture(nodes);
    arrangeSelectedNodes("horizontal", fixture.context);
    alignSelectedNodes("top", fixture.context);
    expect(fixture.stored()).toEqual(Object.fromEntries(nodes.map((n) => [n.id, n.position])));
    expect(fixture.steps()).toBe(0);
  });
});

it("runs the commands of the shortcut table by id", () => {
  const fixture = layoutFixture([box("a", 0, 10), box("b", 200, 40)]);
  runLayoutCommand("align-bottom", fixture.context);
  runLayoutCommand("match-size", fixture.context);
  expect(fixture.stored()).toEqual({ a: { x: 0, y: 40 }, b: { x: 200, y: 40 } });
  expect(fixture.steps()).toBe(1);
});
