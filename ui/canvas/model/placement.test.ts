import { fanOutOffset, topLeftCentredOn } from "./placement";

describe("placing a new node on a point", () => {
  it.each([
    ["text", { x: 1000, y: 500 }, false, { x: 781.5, y: 415.5 }],
    ["text", { x: 1000, y: 500 }, true, { x: 780, y: 420 }],
    ["image", { x: 0, y: 0 }, true, { x: -240, y: -150 }],
    ["video", { x: 100, y: 100 }, false, { x: -108, y: -31 }],
    ["audio", { x: 120, y: 113.5 }, false, { x: 0, y: 0 }],
    ["group", { x: 75, y: 25 }, false, { x: 0, y: 0 }],
    // Halves round up on the grid, whatever the sign.
    ["mystery", { x: 82.5, y: 17.5 }, true, { x: 15, y: -0 }],
  ])("a %s centred on %j (snapping %s) starts at %j", (type, point, snap, expected) => {
    expect(topLeftCentredOn(type, point, snap)).toEqual(expected);
  });

  it("fans three additions out 100, 120 and 140 px with five nodes on the canvas, and wraps after eight places", () => {
    expect([5, 6, 7].map(fanOutOffset)).toEqual([100, 120, 140]);
    expect([0, 8, 9].map(fanOutOffset)).toEqual([0, 0, 20]);
  });
});
