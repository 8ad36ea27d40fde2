import { edge, node } from "../testSupport";
import { SIZE_KNOWN_CLASS, edgeLookOf, sameListOr, toFlowEdge, toFlowNode, toFlowNodes } from "./flowElements";

describe("the store's elements as the canvas component takes them", () => {
  const plain = node("a", "text");
  const locked = node("b", "image", { locked: true });
  const hidden = node("c", "video", { hidden: true });
  const selected = node("d", "audio", {}, { selected: true });
  const nodes = [plain, locked, hidden, selected];

  it("hands over nodes with their drawn size and handles; locked ones neither move, go nor connect; hidden ones are not drawn", () => {
    const [a, b, c] = toFlowNodes(nodes);
    expect(a).toEqual({ ...plain, measured: { width: 437, height: 169 }, handles: expect.any(Array), className: SIZE_KNOWN_CLASS });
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

  it("counts with the node's own size (a group's on the node, another kind's in its data), else as measured, else its kind's", () => {
    const flow = [
      node("m", "text", {}, { measured: { width: 300, height: 90 } }),
      node("g", "group", {}, { width: 500, height: 330 }),
      node("i", "image", { width: 200, height: 100 }, { measured: { width: 300, height: 90 } }),
      node("v", "video"),
      node("w", "text", { width: 400, height: 100 }, { width: 220, height: 120 }),
    ].map(toFlowNode);
    expect(flow.map((n) => n.measured)).toEqual([
      { width: 300, height: 90 },
      { width: 500, height: 330 },
      { width: 200, height: 100 },
      { width: 416, height: 234 },
      { width: 400, height: 100 },
    ]);
    // A size on a node whose kind keeps it in its data is not handed on for the wrapper: it is drawn at its data's.
    expect([flow[1]!.width, flow[4]!.width, flow[4]!.height]).toEqual([500, undefined, undefined]);
  });

  it("marks a node as needing no measuring only when its wrapper comes out at the size it is counted with", () => {
    const cases: [string, ReturnType<typeof node>, boolean][] = [
      ["a frame of its kind's size", node("t", "text"), true],
      ["a frame of its data's size, measured so", node("i", "image", { width: 200, height: 100 }, { measured: { width: 200, height: 100 } }), true],
      ["measured another size", node("m", "text", {}, { measured: { width: 300, height: 90 } }), false],
      ["a size on the node of a kind that keeps it in its data, which the wrapper is not given", node("w", "text", {}, { width: 220, height: 120 }), true],
      ["a group of its own size", node("g", "group", {}, { width: 500, height: 330 }), true],
      ["a group of no known size", node("u", "group"), false],
    ];
    for (const [what, n, marked] of cases) expect(toFlowNode(n).className === SIZE_KNOWN_CLASS, what).toBe(marked);
  });

  it("places the input handle left and the output handle right of the middle, and gives groups none", () => {
    const [input, output] = toFlowNode(node("t", "text", { width: 400, height: 100 })).handles!;
    expect(input).toMatchObject({ type: "target", x: -40, y: 39, width: 22, height: 22 });
    expect(output).toMatchObject({ type: "source", x: 418, y: 39, width: 22, height: 22 });
    expect(toFlowNode(node("g", "group", {}, { width: 500, height: 330 })).handles).toEqual([]);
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

  it("hands over the same edge list while a node moves, and a new one when an edge's look changes", () => {
    const edges = [edge("a", "b"), edge("d", "a")];
    const flowEdges = (storeNodes: typeof nodes, previous?: readonly unknown[]) => {
      const look = edgeLookOf(storeNodes, false, true);
      return sameListOr(previous, edges.map((e) => toFlowEdge(e, look)));
    };
    const first = flowEdges(nodes);
    const moved = flowEdges([{ ...plain, position: { x: 9, y: 9 } }, locked, hidden, selected], first);
    expect(moved).toBe(first);
    const deselected = flowEdges([plain, locked, hidden, { ...selected, selected: false }], first);
    expect(deselected).not.toBe(first);
    expect(sameListOr(first, first.slice(1))).not.toBe(first);
  });

  it("keeps the edge look while only positions change, and makes a new one when a selection, a hidden flag or a switch changes", () => {
    const look = edgeLookOf(nodes, false, true);
    expect(edgeLookOf([{ ...plain, position: { x: 9, y: 9 } }, locked, hidden, selected], false, true, look)).toBe(look);
    for (const [changed, hideEdges, highlights] of [
      [[{ ...plain, selected: true }, locked, hidden, selected], false, true],
      [[plain, locked, { ...hidden, data: { ...hidden.data, hidden: false } }, selected], false, true],
      [nodes, true, true],
      [nodes, false, false],
    ] as const) {
      expect(edgeLookOf(changed, hideEdges, highlights, look)).not.toBe(look);
    }
  });
});
