import { edgeEnds, resolveConnectionRelease, type ReleaseLayer } from "./connectionRelease";

const node = (nodeId: string): ReleaseLayer => ({ kind: "node", nodeId });
const pane: ReleaseLayer = { kind: "pane" };
const line: ReleaseLayer = { kind: "see-through" };
const other: ReleaseLayer = { kind: "other" };

describe("a connection released away from the handles", () => {
  const onCanvas = new Set(["start", "b", "c"]);
  const exists = (id: string) => onCanvas.has(id);

  it.each([
    ["on another node's body", [line, node("b"), pane], { kind: "connect", nodeId: "b" }],
    ["on a node lying over the start node", [node("start"), node("c"), pane], { kind: "connect", nodeId: "c" }],
    ["on a node gone from the canvas", [node("gone"), pane], { kind: "none" }],
    ["on empty canvas", [pane], { kind: "menu" }],
    ["on an edge over empty canvas", [line, line, pane], { kind: "menu" }],
    ["on the node where it began", [line, node("start"), pane], { kind: "none" }],
    ["on something else (a toolbar)", [other, pane], { kind: "none" }],
    ["outside everything", [], { kind: "none" }],
  ])("%s", (_where, layers, outcome) => {
    expect(resolveConnectionRelease(layers, "start", exists)).toEqual(outcome);
  });

  it.each([
    [false, { source: "start", target: "b" }],
    [true, { source: "b", target: "start" }],
  ])("begun at an input handle: %s", (startedAtInput, ends) => {
    expect(edgeEnds("start", "b", startedAtInput)).toEqual(ends);
  });
});
