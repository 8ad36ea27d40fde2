import { placeMenu } from "./menuPlacement";

describe("placing a menu at the pointer", () => {
  const window = { width: 800, height: 600 };
  const menu = { width: 150, height: 200 };

  it.each([
    ["with room", { x: 100, y: 100 }, { left: 100, top: 100 }],
    ["near the right edge", { x: 700, y: 100 }, { left: 640, top: 100 }],
    ["near the bottom edge", { x: 100, y: 550 }, { left: 100, top: 390 }],
    ["in the bottom-right corner", { x: 799, y: 599 }, { left: 640, top: 390 }],
  ])("%s", (_where, point, place) => {
    expect(placeMenu(point, menu, window)).toEqual(place);
  });

  it("never crosses the left and top edges, even when the menu is larger than the window", () => {
    expect(placeMenu({ x: 50, y: 50 }, { width: 900, height: 700 }, window)).toEqual({ left: 0, top: 0 });
  });
});
