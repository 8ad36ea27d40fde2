import { createPointerReach, grownUnion, type Area } from "./pointerReach";

const BOX: Area = { left: 0, top: 0, right: 100, bottom: 50 };

function watched(area: Area | null = BOX) {
  const reach = createPointerReach();
  const onChange = vi.fn();
  const stop = reach.watch("a", () => area, onChange);
  return { reach, onChange, stop, near: () => reach.isNear("a") };
}

describe("the pointer's reach", () => {
  it.each<[string, { x: number; y: number } | null, boolean]>([
    ["inside", { x: 50, y: 25 }, true],
    ["on the edge", { x: 100, y: 50 }, true],
    ["beside it", { x: 101, y: 25 }, false],
    ["nowhere", null, false],
  ])("a pointer %s of the area", (_where, point, near) => {
    const item = watched();
    item.reach.pointerAt(point);
    expect(item.near()).toBe(near);
  });

  it("tells only of flips", () => {
    const item = watched();
    item.reach.pointerAt({ x: 10, y: 10 });
    item.reach.pointerAt({ x: 20, y: 10 });
    item.reach.pointerAt({ x: 20, y: 10 });
    expect(item.onChange).toHaveBeenCalledTimes(1);
    item.reach.pointerAt({ x: 500, y: 10 });
    expect(item.onChange).toHaveBeenCalledTimes(2);
    expect(item.near()).toBe(false);
  });

  it("knows the pointer already there when the watch starts", () => {
    const reach = createPointerReach();
    reach.pointerAt({ x: 10, y: 10 });
    reach.watch("a", () => BOX, () => {});
    expect(reach.isNear("a")).toBe(true);
  });

  it("reads the area again with the pointer's point, as a pan gives it for a moved node", () => {
    let area: Area = BOX;
    const reach = createPointerReach();
    reach.watch("a", () => area, () => {});
    reach.pointerAt({ x: 150, y: 10 });
    expect(reach.isNear("a")).toBe(false);
    area = { ...BOX, right: 200 };
    reach.pointerAt({ x: 150, y: 10 });
    expect(reach.isNear("a")).toBe(true);
  });

  it("forgets a stopped watch, and a stop of a replaced watch leaves the new one", () => {
    const item = watched();
    const next = vi.fn();
    item.reach.watch("a", () => BOX, next);
    item.stop();
    item.reach.pointerAt({ x: 10, y: 10 });
    expect(item.onChange).not.toHaveBeenCalled();
    expect(next).toHaveBeenCalledTimes(1);
  });
});

describe("the grown union of boxes", () => {
  it("grows the rectangle around them", () => {
    const boxes = [BOX, { left: -20, top: 30, right: 10, bottom: 80 }];
    expect(grownUnion(boxes, 5)).toEqual({ left: -25, top: -5, right: 105, bottom: 85 });
  });

  it("is nothing without boxes", () => {
    expect(grownUnion([], 5)).toBeNull();
  });
});
