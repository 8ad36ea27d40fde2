import { edge, node } from "../../testSupport";
import type { CanvasDocument, CanvasNode } from "../types";
import { documentsEqual } from "./equality";
import { takeSnapshot } from "./snapshot";

const a = node("a", "image", { prompt: "cat", params: { size: "1" } }, { style: { zIndex: 1 } });
const b = node("b");
const base: CanvasDocument = { nodes: [a, b], edges: [edge("a", "b", { data: { x: 1 } })] };

const withNode = (replacement: CanvasNode): CanvasDocument => ({ ...base, nodes: [replacement, b] });

describe("history equality", () => {
  it.each<[string, CanvasDocument]>([
    ["selection", withNode({ ...a, selected: true })],
    ["measured size", withNode({ ...a, measured: { width: 10, height: 10 } })],
    ["the generating flag", withNode({ ...a, data: { ...a.data, generating: true } })],
    ["node order", { ...base, nodes: [b, a] }],
    ["a copied style with the same values", withNode({ ...a, style: { zIndex: 1 } })],
    ["edge selection", { ...base, edges: [{ ...base.edges[0]!, selected: true }] }],
  ])("ignores %s", (_what, changed) => {
    expect(documentsEqual(base, changed)).toBe(true);
  });

  it.each<[string, CanvasDocument]>([
    ["a moved node", withNode({ ...a, position: { x: 0, y: 1 } })],
    ["a data value", withNode({ ...a, data: { ...a.data, prompt: "dog" } })],
    ["a nested value that is a new object", withNode({ ...a, data: { ...a.data, params: { size: "1" } } })],
    ["a data key set to undefined", withNode({ ...a, data: { ...a.data, extra: undefined } })],
    ["a style value", withNode({ ...a, style: { zIndex: 2 } })],
    ["a node-level width", withNode({ ...a, width: 10 })],
    ["a parent", withNode({ ...a, parentId: "g" })],
    ["a replaced node id", withNode({ ...a, id: "z" })],
    ["a removed node", { ...base, nodes: [a] }],
    ["an edge's data object", { ...base, edges: [{ ...base.edges[0]!, data: { x: 1 } }] }],
    ["an edge label", { ...base, edges: [{ ...base.edges[0]!, label: "l" }] }],
    ["an added edge", { ...base, edges: [...base.edges, edge("b", "a")] }],
  ])("sees %s", (_what, changed) => {
    expect(documentsEqual(base, changed)).toBe(false);
  });

  it("treats a snapshot taken during a generation as equal to the live document", () => {
    const live = withNode({ ...a, data: { ...a.data, generating: true } });
    const snapshot = takeSnapshot(live);
    expect(snapshot.nodes[0]!.data).toHaveProperty("generating", undefined);
    expect(snapshot.nodes[1]).toBe(b);
    expect(documentsEqual(snapshot, live)).toBe(true);
    expect(takeSnapshot(live).nodes[0]).toBe(snapshot.nodes[0]);
  });

  it("shares the node list of a document without a generation", () => {
    expect(takeSnapshot(base).nodes).toBe(base.nodes);
  });
});
