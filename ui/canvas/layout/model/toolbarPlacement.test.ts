import { toolbarCorner } from "./toolbarPlacement";

/** A canvas of 1000 x 600 whose left 60 px lie under its tools; a toolbar of 200 x 30. */
const area = { left: 60, top: 0, right: 1000, bottom: 600 };
const toolbar = { width: 200, height: 30 };
const frame = (x: number, y: number, width = 300, height = 100) => ({ x, y, width, height });

describe("the selection toolbar's place", () => {
  it.each([
    ["centred 12 px above the frame where it fits", frame(400, 200), { x: 450, y: 158 }],
    ["above the frame exactly 8 px from the top", frame(400, 50), { x: 450, y: 8 }],
    ["12 px below a frame at the top edge", frame(400, 20), { x: 450, y: 132 }],
    ["below a frame reaching above the top edge", frame(400, -60), { x: 450, y: 52 }],
    ["at the top for a frame as tall as the canvas", frame(400, -20, 300, 700), { x: 450, y: 8 }],
    ["clear of the tools for a frame centred on the left edge", frame(-150, 200), { x: 68, y: 158 }],
    ["8 px from the right edge for a frame centred on it", frame(850, 200), { x: 792, y: 158 }],
    ["in the top-left corner for a frame reaching over both edges", frame(-100, -50, 300, 900), { x: 68, y: 8 }],
  ])("stands %s", (_where, at, corner) => {
    expect(toolbarCorner(at, toolbar, area)).toEqual(corner);
  });

  it.each([
    ["above the canvas", frame(400, -300)],
    ["right of it", frame(1100, 200)],
    ["under the tools on its left", frame(-250, 200)],
  ])("goes along with a frame wholly out of sight, %s", (_where, at) => {
    expect(toolbarCorner(at, toolbar, area)).toEqual({ x: at.x + 50, y: at.y - 42 });
  });

  it.each([
    ["a frame at the top edge", frame(400, 20), { x: 450, y: 8 }],
    ["a frame reaching above the top edge", frame(400, -60), { x: 450, y: 8 }],
    ["a frame where it fits above", frame(400, 200), { x: 450, y: 158 }],
  ])("over a single node's panel, stands at the top, never below, for %s", (_where, at, corner) => {
    expect(toolbarCorner(at, toolbar, area, false)).toEqual(corner);
  });

  // The controls in the bottom-right corner, and the minimap over them.
  const controls = { left: 700, top: 540, right: 985, bottom: 585 };
  const minimap = { left: 785, top: 380, right: 985, bottom: 530 };
  it.each([
    ["the minimap", frame(750, 450), { x: 577, y: 408 }],
    ["the minimap and the controls", frame(600, 560), { x: 492, y: 518 }],
    ["nothing, left of the corner", frame(300, 450), { x: 350, y: 408 }],
  ])("gives way to the left of %s in the bottom-right corner", (_tools, at, corner) => {
    expect(toolbarCorner(at, toolbar, { ...area, corner: [controls, minimap] })).toEqual(corner);
  });

  it("keeps its start in sight in a canvas narrower than itself", () => {
    expect(toolbarCorner(frame(100, 200), toolbar, { ...area, right: 200 }).x).toBe(68);
  });
});
