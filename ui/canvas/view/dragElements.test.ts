// @vitest-environment happy-dom
import type { InternalNode, ReactFlowStoreApi } from "@xyflow/react";
import { createStore } from "zustand/vanilla";
import type { XY } from "../model/types";
import { createDragElements } from "./dragElements";

const SVG = "http://www.w3.org/2000/svg";

function edgeElement(id: string): SVGGElement {
  const svg = document.createElementNS(SVG, "svg");
  const group = document.createElementNS(SVG, "g");
  group.setAttribute("class", "react-flow__edge");
  group.dataset.id = id;
  const path = document.createElementNS(SVG, "path");
  path.setAttribute("d", "M0,0 C1,1 2,2 3,3");
  group.appendChild(path);
  svg.appendChild(group);
  return group;
}

/**
 * A drawn canvas: nodes "a" and "b" (dragged) and "c" (still), an edge "ab" between the dragged
 * two and an edge "bc" from a dragged one to the still one.
 */
function drawnCanvas() {
  const root = document.createElement("div");
  const wrappers = Object.fromEntries(
    ["a", "b", "c"].map((id) => {
      const wrapper = document.createElement("div");
      wrapper.className = "react-flow__node";
      wrapper.dataset.id = id;
      wrapper.style.transform = "translate(0px,0px)";
      root.appendChild(wrapper);
      return [id, wrapper];
    }),
  );
  const edges = { ab: edgeElement("ab"), bc: edgeElement("bc") };
  for (const edge of Object.values(edges)) root.appendChild(edge.ownerSVGElement!);
  document.body.appendChild(root);

  const nodeLookup = new Map<string, InternalNode>();
  const setAt = (id: string, at: XY) => nodeLookup.set(id, { id, internals: { positionAbsolute: at } } as InternalNode);
  setAt("a", { x: 0, y: 0 });
  setAt("b", { x: 100, y: 0 });
  setAt("c", { x: 300, y: 0 });
  const ab = { edgeId: "ab", source: "a", target: "b" };
  const bc = { edgeId: "bc", source: "b", target: "c" };
  const connectionLookup = new Map([
    ["a", new Map([["ab", ab]])],
    ["b", new Map([["ab", ab], ["bc", bc]])],
    ["c", new Map([["bc", bc]])],
  ]);
  const stores = {
    nodesStore: createStore(() => ({ nodeLookup })),
    edgesStore: createStore(() => ({ connectionLookup })),
    optionsStore: createStore(() => ({ domNode: root })),
  } as unknown as ReactFlowStoreApi;

  /** Moves "a" by (dx, dy) and "b" by the same or by `bBy`, as the component's lookup takes a drag move. */
  const drag = (elements: ReturnType<typeof createDragElements>, dx: number, dy: number, bBy: XY = { x: dx, y: dy }) => {
    const before = new Map<string, XY>();
    const moved = new Map<string, XY>();
    for (const [id, by] of [["a", { x: dx, y: dy }], ["b", bBy]] as const) {
      const from = nodeLookup.get(id)!.internals.positionAbsolute;
      before.set(id, from);
      moved.set(id, { x: from.x + by.x, y: from.y + by.y });
      setAt(id, moved.get(id)!);
    }
    return elements.place(moved, before);
  };
  return { root, wrappers, edges, stores, drag };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the elements of a running drag, moved in the page", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it("places the dragged wrappers, shifts the edge between them and leaves the stretched one to the component", () => {
    const { wrappers, edges, stores, drag } = drawnCanvas();
    const elements = createDragElements(stores);
    expect(drag(elements, 10, 5)).toEqual(["bc"]);
    expect(drag(elements, 10, 5)).toEqual(["bc"]);
    expect([wrappers.a!.style.transform, wrappers.b!.style.transform, wrappers.c!.style.transform]).toEqual([
      "translate(20px,10px)",
      "translate(120px,10px)",
      "translate(0px,0px)",
    ]);
    expect(edges.ab.getAttribute("transform")).toBe("translate(20 10)");
    expect(edges.bc.hasAttribute("transform")).toBe(false);
    elements.end();
  });

  it("has the component draw an edge between dragged nodes again once they travel apart, and shifts it again when they travel together", async () => {
    const { edges, stores, drag } = drawnCanvas();
    const elements = createDragElements(stores);
    drag(elements, 10, 0);
    expect(drag(elements, 10, 0, { x: 4, y: 0 })).toEqual(["ab", "bc"]);
    expect(edges.ab.hasAttribute("transform")).toBe(false);
    edges.ab.firstElementChild!.setAttribute("d", "M20,0 C11,1 12,2 13,3");
    await settle();
    expect(drag(elements, 2, 1)).toEqual(["bc"]);
    expect(edges.ab.getAttribute("transform")).toBe("translate(2 1)");
    elements.end();
  });

  it("shifts an edge the component drew again from where its nodes stood then", async () => {
    const { edges, stores, drag } = drawnCanvas();
    const elements = createDragElements(stores);
    drag(elements, 10, 0);
    edges.ab.firstElementChild!.setAttribute("d", "M10,0 C11,1 12,2 13,3");
    await settle();
    expect(edges.ab.hasAttribute("transform")).toBe(false);
    drag(elements, 4, 0);
    expect(edges.ab.getAttribute("transform")).toBe("translate(4 0)");
    elements.end();
  });

  it("shifts a newly drawn edge element from where its nodes stood when it was drawn", () => {
    const { root, edges, stores, drag } = drawnCanvas();
    const elements = createDragElements(stores);
    drag(elements, 10, 0);
    edges.ab.ownerSVGElement!.remove();
    const redrawn = edgeElement("ab");
    root.appendChild(redrawn.ownerSVGElement!);
    elements.recounted();
    drag(elements, 3, 0);
    expect(redrawn.getAttribute("transform")).toBe("translate(3 0)");
    elements.end();
  });

  it("takes every shift away when the drag ends and then ignores the component's redraws", async () => {
    const { edges, stores, drag } = drawnCanvas();
    const elements = createDragElements(stores);
    drag(elements, 10, 0);
    elements.end();
    expect(edges.ab.hasAttribute("transform")).toBe(false);
    edges.ab.firstElementChild!.setAttribute("d", "M10,0 C11,1 12,2 13,3");
    await settle();
    expect(edges.ab.hasAttribute("transform")).toBe(false);
  });
});
