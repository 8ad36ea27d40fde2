import { groupNodes } from "../model/groups";
import { normalizeDocument } from "../model/normalize";
import type { CanvasNode } from "../model/types";
import { edge, node } from "../testSupport";
import { toSavedDocument } from "./savedForm";

const asFile = (value: unknown) => JSON.parse(JSON.stringify(value));

describe("the saved form", () => {
  it("writes node keys in a fixed order and leaves out everything that belongs to the view", () => {
    const full: CanvasNode = {
      selected: true,
      measured: { width: 1, height: 2 },
      style: { zIndex: 3, opacity: 0.5 },
      height: 20,
      width: 10,
      extent: "parent",
      parentId: "g",
      data: { label: "L" },
      position: { x: 1, y: 2 },
      type: "text",
      id: "n",
      draggable: true,
      selectable: true,
      deletable: false,
    };
    expect(JSON.stringify(toSavedDocument({ nodes: [full], edges: [] }).nodes[0])).toBe(
      '{"id":"n","type":"text","position":{"x":1,"y":2},"data":{"label":"L"},"parentId":"g","extent":"parent","width":10,"height":20,"style":{"zIndex":3}}',
    );
  });

  it.each([
    ["a style without zIndex", { style: { opacity: 1 } }, '{"id":"n","type":"text","position":{"x":0,"y":0},"data":{}}'],
    ["missing data", { data: undefined }, '{"id":"n","type":"text","position":{"x":0,"y":0}}'],
  ])("drops %s", (_case, extra, expected) => {
    const bare = { id: "n", type: "text", position: { x: 0, y: 0 }, data: {}, ...extra } as CanvasNode;
    expect(JSON.stringify(toSavedDocument({ nodes: [bare], edges: [] }).nodes[0])).toBe(expected);
  });

  it("keeps everything a node of an unknown type was loaded with but the style the page does not write, and nothing the view added", () => {
    const stored = {
      id: "s",
      type: "sticker",
      position: { x: 1, y: 2 },
      data: { label: "贴纸", shape: { points: [1, 2] } },
      style: { zIndex: 2, color: "red" },
      rotation: 45,
    };
    const [loaded] = normalizeDocument({ nodes: [stored], edges: [] }).nodes;
    const shown = { ...loaded!, position: { x: 3, y: 4 }, selected: true, measured: { width: 5, height: 5 }, dragging: false };
    expect(asFile(toSavedDocument({ nodes: [shown], edges: [] })).nodes).toEqual([{ ...stored, position: { x: 3, y: 4 }, style: { zIndex: 2 } }]);
  });

  it("never stores the generating flag and leaves the live data alone", () => {
    const generating = node("i", "image", { prompt: "p", generating: true });
    const saved = asFile(toSavedDocument({ nodes: [generating], edges: [] }));
    expect(saved.nodes[0].data).toEqual({ label: "i", prompt: "p" });
    expect(generating.data.generating).toBe(true);
  });

  it("writes edge keys in a fixed order without data, selection or visibility", () => {
    const full = {
      ...edge("a", "b", { label: "x", data: { d: 1 }, selected: true, hidden: true }),
      sourceHandle: null,
    };
    expect(JSON.stringify(toSavedDocument({ nodes: [], edges: [full] }).edges[0])).toBe(
      '{"id":"a->b","source":"a","target":"b","sourceHandle":null,"type":"animated","label":"x"}',
    );
  });

  it("brings a group back with its size and zIndex but without its view flags", () => {
    const grouped = groupNodes([node("a"), node("b", "text", {}, { position: { x: 200, y: 0 } })], ["a", "b"], { id: "g" });
    if (!grouped.ok) throw new Error("refused");
    const loaded = normalizeDocument(asFile(toSavedDocument({ nodes: grouped.nodes, edges: [] })));
    const group = loaded.nodes[0]!;
    expect(group).toMatchObject({ id: "g", width: grouped.nodes[0]!.width, height: grouped.nodes[0]!.height, style: { zIndex: -1 } });
    expect(group).not.toHaveProperty("deletable");
    expect(group).not.toHaveProperty("draggable");
    expect(loaded.nodes[1]).toMatchObject({ parentId: "g", extent: "parent" });
  });
});
