import { edge, node } from "../testSupport";
import { edgeLookOf, toFlowEdge, toFlowNodes } from "./flowElements";

describe("the store's elements as the canvas component takes them", () => {
  const plain = node("a", "text");
  const locked = node("b", "image", { locked: true });
  const hidden = node("c", "video", { hidden: true });
  const selected = node("d", "audio", {}, { selected: true });
  const nodes = [plain, locked, hidden, selected];

  it("hands over plain nodes as they are; locked ones neither move, go nor connect; hidden ones are not drawn", () => {
    const [a, b, c] = toFlowNodes(nodes);
    expect(a).toBe(plain);
    expect(b).toMatchObject({ id: "b", hidden: false, draggable: false, deletable: false, connectable: false });
    expect(c).toMatchObject({ id: "c", hidden: true });
    expect(c!.draggable).toBeUndefined();
  });

  it("converts each node and edge once, so a change to one hands the component one new object", () => {
    const first = toFlowNodes(nodes);
    const moved = { ...locked, position: { x: 5, y: 5 } };
    const second = toFlowNodes([plain, moved, hidden, selected]);
    expect(second.map((n, i) => n === first[i])).toEqual([true, false, true, true]);

    const look = edgeLookOf(nodes, false, true);
    const e = edge("a", "b");
    expect(toFlowEdge(e, look)).toBe(toFlowEdge(e, edgeLookOf(nodes, false, true)));
  });

  it.each([
    ["an edge between shown nodes", edge("a", "b"), false, true, { hidden: false, highlighted: false }],
    ["an edge touching a hidden node", edge("a", "c"), false, true, { hidden: true, highlighted: false }],
    ["an edge of a selected node", edge("d", "a"), false, true, { hidden: false, highlighted: true }],
    ["an edge of a selected node at far zoom", edge("d", "a"), false, false, { hidden: false, highlighted: false }],
    ["any edge while edges are hidden", edge("d", "a"), true, true, { hidden: true, highlighted: false }],
  ])("%s", (_what, storeEdge, hideEdges, highlights, expected) => {
    const converted = toFlowEdge(storeEdge, edgeLookOf(nodes, hideEdges, highlights));
    expect({ hidden: converted.hidden, highlighted: converted.data?.highlighted }).toEqual(expected);
    expect(converted.type).toBe("animated");
  });
});
