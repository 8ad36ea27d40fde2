import { clearSpan, popupSide, type Edges, type PopupSide } from "./popupSide";

const box = (left: number, top: number, right: number, bottom: number): Edges => ({ left, top, right, bottom });

describe("the side a popup opens on, clear of what is drawn over its area", () => {
  // A field at 480-520 on a canvas from 40 to 800; its list, 113 high, reaches from x 741 to 1120.
  const anchor = { top: 480, bottom: 520 };
  const columns = { left: 741, right: 1120 };
  const canvas = { top: 40, bottom: 800 };

  it.each<[string, Edges[], PopupSide, PopupSide]>([
    ["nothing drawn over the canvas: below", [], "below", "below"],
    ["the minimap below it, across its columns: above", [box(1065, 579, 1265, 729)], "below", "above"],
    ["the minimap below it, right of its columns: below", [box(1130, 579, 1330, 729)], "below", "below"],
    ["the minimap below it with room to spare before it: below", [box(1065, 660, 1265, 729)], "below", "below"],
    ["a box beside the field, across its columns, closes both sides: the preferred one", [box(1100, 400, 1300, 600)], "below", "below"],
    ["a box above it, across its columns, where it prefers above: below", [box(700, 300, 900, 400)], "above", "below"],
  ])("%s", (_case, covers, preferred, expected) => {
    expect(popupSide(preferred, anchor, 117, clearSpan({ ...canvas, covers }, anchor, columns))).toBe(expected);
  });
});
