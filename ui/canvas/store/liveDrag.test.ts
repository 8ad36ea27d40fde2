import { node } from "../testSupport";
import { endLiveDrag, liveDrag, moveLive, withLivePositions } from "./liveDrag";

describe("the positions of a running drag", () => {
  afterEach(endLiveDrag);

  it("gathers the latest position of each dragged node and forgets them all when the drag ends", () => {
    moveLive([{ id: "a", position: { x: 1, y: 1 } }, { id: "b", position: { x: 2, y: 2 } }]);
    moveLive([{ id: "a", position: { x: 5, y: 5 } }]);
    expect([...liveDrag.getState().positions]).toEqual([
      ["a", { x: 5, y: 5 }],
      ["b", { x: 2, y: 2 }],
    ]);
    endLiveDrag();
    expect(liveDrag.getState().positions.size).toBe(0);
  });

  it("shows the dragged nodes where the drag has them and leaves the others and an undragged list alone", () => {
    const nodes = [node("a"), node("b")];
    expect(withLivePositions(nodes, new Map())).toBe(nodes);
    const shown = withLivePositions(nodes, new Map([["b", { x: 7, y: 8 }]]));
    expect(shown[0]).toBe(nodes[0]);
    expect(shown[1]).toEqual({ ...nodes[1], position: { x: 7, y: 8 }, dragging: true });
  });
});
