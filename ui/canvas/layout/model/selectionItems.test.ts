import { node } from "../../testSupport";
import type { CanvasNode } from "../../model/types";
import { absolutePositionsOf } from "./geometry";
import { boundsOf, itemsInDrag, selectionItems, toScreen, warrantsToolbar } from "./selectionItems";

const group = (id: string, selected = true) =>
  node(id, "group", {}, { position: { x: 100, y: 100 }, width: 300, height: 200, selected });
const member = (id: string, parentId: string, selected = false) =>
  node(id, "text", { width: 50, height: 40 }, { parentId, position: { x: 16, y: 42 }, selected });
const free = (id: string, selected = true) =>
  node(id, "text", {}, { position: { x: 500, y: 0 }, measured: { width: 120, height: 60 }, selected });

describe("the items of a selection", () => {
  it("take selected groups' members along, at drawn positions with drawn sizes", () => {
    const items = selectionItems([group("g"), member("m", "g"), free("f"), free("idle", false)]);
    expect(items.map(({ id, x, y, width, height }) => [id, x, y, width, height])).toEqual([
      ["g", 100, 100, 300, 200],
      ["m", 116, 142, 50, 40],
      ["f", 500, 0, 120, 60],
    ]);
    expect(boundsOf(items)).toEqual({ x: 100, y: 0, width: 520, height: 300 });
  });

  it("stand where a running drag has them, a dragged member relative to its group", () => {
    const nodes = [group("g", false), member("m", "g", true), free("f"), free("idle", false)];
    const items = selectionItems(nodes);
    const live = new Map([["m", { x: 20, y: 50 }], ["f", { x: 600, y: 10 }]]);
    const moved = itemsInDrag(items, live, absolutePositionsOf(nodes));
    expect(moved.map(({ id, x, y }) => [id, x, y])).toEqual([
      ["m", 120, 150],
      ["f", 600, 10],
    ]);
    expect(itemsInDrag(items, new Map(), absolutePositionsOf(nodes))).toBe(items);
  });

  it.each<[string, CanvasNode[], boolean]>([
    ["one node", [free("f")], false],
    ["two nodes", [free("a"), free("b")], true],
    ["a group with its members", [group("g"), member("a", "g"), member("b", "g")], false],
    ["a group with its members, one also selected", [group("g"), member("a", "g", true), member("b", "g")], false],
    ["a group and a free node", [group("g"), member("a", "g"), free("f")], true],
    ["two groups", [group("g"), group("h")], true],
    ["members of an unselected group", [group("g", false), member("a", "g", true), member("b", "g", true)], true],
  ])("%s: toolbar %s", (_name, nodes, shown) => {
    expect(warrantsToolbar(selectionItems(nodes))).toBe(shown);
  });
});

it("places a canvas rectangle in the window through zoom, translation and the canvas offset", () => {
  const rect = toScreen({ x: 100, y: 50, width: 200, height: 100 }, { x: -20, y: 30, zoom: 0.5 }, { left: 60, top: 40 });
  expect(rect).toEqual({ x: 90, y: 95, width: 100, height: 50 });
});
