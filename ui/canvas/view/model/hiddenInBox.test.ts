import { node } from "../../testSupport";
import { boxedIds, hiddenNodeBoxes, type PaneRect } from "./hiddenInBox";

describe("hidden nodes under a selection box", () => {
  // A 300 x 150 text node at (500, 0), and a member of a group at (1000, 1000) stored at (20, 60).
  const nodes = [
    node("shown", "text", { width: 300, height: 150 }, { position: { x: 0, y: 0 } }),
    node("h", "text", { width: 300, height: 150, hidden: true }, { position: { x: 500, y: 0 } }),
    node("g", "group", {}, { position: { x: 1000, y: 1000 }, width: 400, height: 300 }),
    node("m", "text", { width: 200, height: 100, hidden: true }, { position: { x: 20, y: 60 }, parentId: "g", extent: "parent" }),
  ];
  const boxes = hiddenNodeBoxes(nodes);

  it("finds only hidden nodes, where they lie on the canvas", () => {
    expect(boxes).toEqual([
      { id: "h", x: 500, y: 0, width: 300, height: 150 },
      { id: "m", x: 1020, y: 1060, width: 200, height: 100 },
    ]);
  });

  // The pane shows the canvas at zoom 0.5, moved 100 right and 50 down.
  const transform = [100, 50, 0.5] as const;
  const pane = (x: number, y: number, right: number, bottom: number): PaneRect => ({
    x: 100 + x * 0.5,
    y: 50 + y * 0.5,
    width: (right - x) * 0.5,
    height: (bottom - y) * 0.5,
  });

  it.each<[string, PaneRect, boolean, string[]]>([
    ["a box over the whole of h", pane(490, -10, 810, 160), false, ["h"]],
    ["a box over part of h", pane(600, -10, 810, 160), false, []],
    ["a box over part of h with Ctrl", pane(600, -10, 810, 160), true, ["h"]],
    ["a box beside h with Ctrl", pane(810, -10, 900, 160), true, []],
    ["a box over the member, at its place through its group", pane(1010, 1050, 1230, 1170), false, ["m"]],
  ])("%s", (_name, rect, partial, taken) => {
    expect([...boxedIds(boxes, rect, transform, partial)]).toEqual(taken);
  });
});
