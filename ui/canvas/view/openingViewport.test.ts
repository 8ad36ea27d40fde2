import { node } from "../testSupport";
import { fittedViewport } from "./openingViewport";

const PANE = { width: 1000, height: 800 };

describe("the viewport a workflow opens at without a saved one", () => {
  it("centres the shown nodes at zoom 0.8, counting group members at their absolute place", () => {
    const nodes = [
      node("a", "text", { width: 100, height: 100 }, { position: { x: 0, y: 0 } }),
      node("g", "group", {}, { position: { x: 400, y: 300 }, width: 200, height: 100 }),
      // Relative to its group: absolute 500..600 x 350..450, beyond the group's own box.
      node("m", "text", { width: 100, height: 100 }, { position: { x: 100, y: 50 }, parentId: "g" }),
      node("h", "text", { width: 100, height: 100, hidden: true }, { position: { x: 5000, y: 5000 } }),
    ];
    // Bounds 0..600 x 0..450, centre (300, 225) in the middle of the pane.
    expect(fittedViewport(nodes, PANE)).toEqual({ x: 500 - 300 * 0.8, y: 400 - 225 * 0.8, zoom: 0.8 });
  });

  it.each([
    ["no node", [], PANE],
    ["only hidden nodes", [node("h", "text", { hidden: true })], PANE],
    ["a pane without a size", [node("a", "text")], { width: 0, height: 800 }],
  ])("answers none for %s", (_what, nodes, pane) => {
    expect(fittedViewport(nodes, pane)).toBeNull();
  });
});
