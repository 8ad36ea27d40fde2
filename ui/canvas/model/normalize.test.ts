import { normalizeDocument } from "./normalize";
import { edge, node } from "../testSupport";

describe("normalising a loaded document", () => {
  it("keeps the last node of a repeated id in its own place and drops edges to missing nodes", () => {
    const first = node("a", "text", { content: "first" });
    const later = node("a", "text", { content: "later" });
    const result = normalizeDocument({
      nodes: [first, node("b"), later],
      edges: [edge("a", "b"), edge("b", "ghost"), { ...edge("a", "b"), label: "again" }],
    });
    expect(result.nodes.map((n) => [n.id, n.data.content])).toEqual([
      ["b", undefined],
      ["a", "later"],
    ]);
    expect(result.edges).toEqual([{ ...edge("a", "b"), label: "again" }]);
  });

  it("labels unlabelled nodes by their place among nodes of the same type, labelled or not", () => {
    const { nodes } = normalizeDocument({
      nodes: [
        { id: "1", type: "image", position: { x: 0, y: 0 }, data: { label: "Cover" } },
        { id: "2", type: "image", position: { x: 0, y: 0 }, data: {} },
        { id: "3", type: "image", position: { x: 0, y: 0 }, data: { label: "   " } },
        { id: "4", type: "sticker", position: { x: 0, y: 0 }, data: {} },
        { id: "5", position: { x: 0, y: 0 }, data: {} },
        { id: "6", position: { x: 0, y: 0 } },
      ],
      edges: [],
    });
    expect(nodes.map((n) => n.data.label)).toEqual(["Cover", "Image 2", "Image 3", "sticker", "节点", "节点 2"]);
  });

  it("fills missing data sizes per type and repairs text kinds", () => {
    const { nodes } = normalizeDocument({
      nodes: [
        { id: "t", type: "text", position: { x: 0, y: 0 }, data: { kind: "poem", width: 500 } },
        { id: "i", type: "image", position: { x: 0, y: 0 }, data: { height: "tall" } },
        { id: "v", type: "video", position: { x: 0, y: 0 }, data: {} },
        { id: "a", type: "audio", position: { x: 0, y: 0 }, data: { kind: "whatever" } },
        { id: "g", type: "group", position: { x: 0, y: 0 }, data: {} },
      ],
      edges: [],
    });
    const pick = (i: number) => {
      const { width, height, kind } = nodes[i]!.data;
      return { width, height, kind };
    };
    expect(pick(0)).toEqual({ width: 500, height: 169, kind: "text" });
    expect(pick(1)).toEqual({ width: 480, height: 270, kind: undefined });
    expect(pick(2)).toEqual({ width: 416, height: 234, kind: undefined });
    expect(pick(3)).toEqual({ width: 240, height: 80, kind: "whatever" });
    expect(pick(4)).toEqual({ width: undefined, height: undefined, kind: undefined });
  });

  it("copies data instead of changing the loaded objects, and skips entries that are not nodes", () => {
    const data = { label: "" };
    const { nodes } = normalizeDocument({ nodes: [null, 7, { type: "text" }, { id: "x", type: "text", data }], edges: [] });
    expect(nodes.map((n) => n.id)).toEqual(["x"]);
    expect(nodes[0]!.position).toEqual({ x: 0, y: 0 });
    expect(data).toEqual({ label: "" });
  });
});
