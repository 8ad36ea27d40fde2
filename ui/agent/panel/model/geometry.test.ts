import { clampDockWidth, clampPanelSize, panelPosition, resizedFromCorner, touchesRightEdge } from "./geometry";

const WINDOW = { width: 1200, height: 800 };
const SIZE = { width: 380, height: 225 };

describe("panel geometry", () => {
  it.each([
    ["no saved place: right edge, below the title bar", null, { left: 820, top: 46 }],
    ["off the top-left", { left: -50, top: 0 }, { left: 0, top: 40 }],
    ["off the bottom-right", { left: 5000, top: 5000 }, { left: 820, top: 575 }],
  ])("%s", (_name, saved, shown) => {
    expect(panelPosition(saved, SIZE, WINDOW)).toEqual(shown);
  });

  it("never puts the panel above the title bar, even in a window shorter than the panel", () => {
    expect(panelPosition({ left: 0, top: 0 }, SIZE, { width: 1200, height: 200 }).top).toBe(40);
  });

  it.each([
    [{ width: 50, height: 20 }, { width: 200, height: 100 }],
    [{ width: 900, height: 700 }, { width: 600, height: 400 }],
  ])("size %j is held to %j", (size, held) => expect(clampPanelSize(size, WINDOW)).toEqual(held));

  it("a corner resize keeps the right edge of a placed panel", () => {
    expect(resizedFromCorner({ width: 380, height: 225, left: 500 }, -100, 50, WINDOW)).toEqual({ width: 480, height: 275, left: 400 });
    expect(resizedFromCorner({ width: 380, height: 225 }, 300, 0, WINDOW)).toEqual({ width: 200, height: 225 });
  });

  it("docks only at the right edge; the dock is 200 px to half the window wide", () => {
    expect(touchesRightEdge(819, SIZE, WINDOW)).toBe(false);
    expect(touchesRightEdge(820, SIZE, WINDOW)).toBe(true);
    expect([clampDockWidth(100, WINDOW), clampDockWidth(320, WINDOW), clampDockWidth(900, WINDOW)]).toEqual([200, 320, 600]);
  });
});
