import { placeHistoryPanel } from "./panelPlacement";

const viewport = { width: 1000, height: 800 };
const panel = { width: 300, height: 400 };

describe("history panel placement", () => {
  it.each([
    ["beside the anchor's right, 4 above its top", { top: 100, left: 40, right: 80 }, { top: 96, left: 88 }],
    ["raised to end 8 above the bottom", { top: 700, left: 40, right: 80 }, { top: 392, left: 88 }],
    ["never above 8", { top: 2, left: 40, right: 80 }, { top: 8, left: 88 }],
    ["left of the anchor near the right edge", { top: 100, left: 900, right: 940 }, { top: 96, left: 592 }],
    ["never left of 8", { top: 100, left: 200, right: 700 }, { top: 96, left: 8 }],
  ])("stands %s", (_case, anchor, expected) => {
    expect(placeHistoryPanel(anchor, panel, viewport)).toEqual(expected);
  });

  it("keeps the top at 8 when the panel is taller than the window", () => {
    expect(placeHistoryPanel({ top: 100, left: 0, right: 10 }, { width: 10, height: 900 }, viewport).top).toBe(8);
  });
});
