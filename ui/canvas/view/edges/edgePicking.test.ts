import { getBezierPath, Position } from "@xyflow/react";
import { pathBounds, pickingReach } from "./edgePicking";

describe("the box of an edge's path", () => {
  it.each<[string, string, ReturnType<typeof pathBounds>]>([
    ["a curve, its control points included", "M4200,40 C4320,40 4320,84.5 4440,84.5", { left: 4200, top: 40, right: 4440, bottom: 84.5 }],
    ["negative and fractional coordinates", "M-10.5,-3 C.5,7 20,-8 30,2", { left: -10.5, top: -8, right: 30, bottom: 7 }],
    ["exponents", "M1e3,2 L-1.5e-1,4", { left: -0.15, top: 2, right: 1000, bottom: 4 }],
    ["no point", "", null],
  ])("%s", (_what, path, box) => {
    expect(pathBounds(path)).toEqual(box);
  });

  it("holds a backward curve, which bulges beyond its ends", () => {
    const [path] = getBezierPath({ sourceX: 500, sourceY: 0, sourcePosition: Position.Right, targetX: 0, targetY: 300, targetPosition: Position.Left });
    const box = pathBounds(path)!;
    expect(box.left).toBeLessThan(0);
    expect(box.right).toBeGreaterThan(500);
  });

  it("reaches half the picking width beyond the box", () => {
    expect(pickingReach("M0,0 L100,50")).toEqual({ left: -10, top: -10, right: 110, bottom: 60 });
  });
});
