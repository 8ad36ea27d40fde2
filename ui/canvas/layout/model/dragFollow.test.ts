import { placeFrame } from "./dragFollow";
import type { Rect } from "./selectionItems";

const frame = { x: 100.4, y: 200.6, width: 300, height: 50 };
/** A toolbar anchored at the middle of the frame's top edge, 12 px above it. */
const overTop = (rect: Rect) => ({ x: rect.x + rect.width / 2, y: rect.y - 12 });

describe("the selection frame's place during a drag", () => {
  it("stands where the frame is, unshifted, outside a drag", () => {
    expect(placeFrame(frame, null, overTop)).toEqual({
      frame: { at: { x: 100.4, y: 200.6 }, shift: { x: 0, y: 0 }, width: 300, height: 50 },
      toolbar: { at: { x: 250.4, y: 188.6 }, shift: { x: 0, y: 0 } },
    });
  });

  it.each([
    ["moved by whole pixels", { x: 130.4, y: 180.6 }, { x: 30, y: -20 }],
    ["moved by fractions, rounded to whole pixels", { x: 100.9, y: 201.7 }, { x: 1, y: 1 }],
    ["not moved yet", { x: 100.4, y: 200.6 }, { x: 0, y: 0 }],
  ])("keeps its place from the drag's start and is shifted when %s", (_case, now, shift) => {
    const placement = placeFrame({ ...frame, ...now }, frame, overTop);
    expect(placement.frame.at).toEqual({ x: 100.4, y: 200.6 });
    expect(placement.frame.shift).toEqual(shift);
    expect(placement.toolbar.at).toEqual({ x: 250.4, y: 188.6 });
    expect(placement.toolbar.shift).toEqual(shift);
  });

  it("takes the frame's size now and keeps the toolbar over its middle when the size changes", () => {
    // A locked node in the selection stays behind while the others move away from it.
    const placement = placeFrame({ ...frame, width: 400 }, frame, overTop);
    expect([placement.frame.width, placement.frame.shift.x]).toEqual([400, 0]);
    expect(placement.toolbar.shift).toEqual({ x: 50, y: 0 });
  });
});
