import { node } from "../testSupport";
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
    box("small", 0, 0, 100, 300),
    node("g", "group", {}, { position: { x: 500, y: 0 }, width: 400, height: 80, selected: true }),
    box("same", 0, 500, 100, 80),
  ];

  it.each([
    ["min", { width: 100, height: 80 }, ["small", "g"]],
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
  const grouped = () => [
    node("g", "group", {}, { position: { x: 100, y: 100 }, width: 300, height: 200 }),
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
    const fixture = layoutFixture(grouped());
    alignSelectedNodes("bottom", fixture.context);
    expect(fixture.drawn()).toMatchObject({ m: { x: 116, y: 400 }, free: { x: 200, y: 400 } });
    expect(fixture.stored().m).toEqual({ x: 16, y: 300 });
  });

  it("places a member relative to where its moving group ends up", () => {
    const nodes = grouped();
    nodes[0]!.selected = true;
    const fixture = layoutFixture(nodes);
    arrangeSelectedNodes("vertical", fixture.context);
    // Ordered by drawn y: g (100), m (142), free (400); origin (100, 100).
    expect(fixture.drawn()).toEqual({ g: { x: 100, y: 100 }, m: { x: 100, y: 340 }, free: { x: 100, y: 480 } });
    expect(fixture.stored().m).toEqual({ x: 0, y: 240 });
    expect(fixture.steps()).toBe(1);
  });
});

it("runs the commands of the shortcut table by id", () => {
  const fixture = layoutFixture([box("a", 0, 10), box("b", 200, 40)]);
  runLayoutCommand("align-bottom", fixture.context);
  runLayoutCommand("match-size", fixture.context);
  expect(fixture.stored()).toEqual({ a: { x: 0, y: 40 }, b: { x: 200, y: 40 } });
  expect(fixture.steps()).toBe(1);
});
