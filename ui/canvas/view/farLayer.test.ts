// @vitest-environment happy-dom
import type { Transform, ViewportStore } from "@xyflow/react";
import { createStore } from "zustand/vanilla";
import type { LiveDragState } from "../store/liveDrag";
import { FAR_LAYER_CLASS, FAR_LAYER_DRAG_CLASS, attachFarLayer, componentTransform, viewportTransforms } from "./farLayer";

describe("viewport transforms", () => {
  it.each<[string, Transform, string, string]>([
    ["mid band: the component's own", [10.5, -3.25, 0.31], "translate(10.5px,-3.25px) scale(0.31)", ""],
    ["near band: the component's own", [0, 0, 1], "translate(0px,0px) scale(1)", ""],
    ["far, whole pixels", [120, -40, 0.1], "translate(120px,-40px)", "scale(0.1)"],
    ["far at the band's edge", [120, -40, 0.3], "translate(120px,-40px)", "scale(0.3)"],
    ["far, the rest of a fraction goes to the children", [120.25, -40.5, 0.1], "translate(120px,-40px)", "translate(0.25px,-0.5px) scale(0.1)"],
    ["far, a negative fraction rounds to the nearer pixel", [-10.75, 3.6, 0.1], "translate(-11px,4px)", "translate(0.25px,-0.40625px) scale(0.1)"],
    ["far, rounding noise of a pan is no rest", [120.0000000001, -39.9999999999, 0.1], "translate(120px,-40px)", "scale(0.1)"],
  ])("%s", (_case, transform, viewport, content) => {
    expect(viewportTransforms(transform)).toEqual({ viewport, content });
  });

  it("far out, a pan by whole pixels keeps the children's transform", () => {
    const before = viewportTransforms([100.3, 50.7, 0.12]);
    const after = viewportTransforms([100.3 - 6, 50.7 + 4, 0.12]);
    expect(after.content).toBe(before.content);
    expect(after.viewport).toBe("translate(94px,55px)");
  });
});

/**
 * A viewport element with the component's children, its store with its own writer subscribed first,
 * and the far layer attached to it.
 */
function attachedViewport(transform: Transform) {
  const store = createStore<ViewportStore>(() => ({ transform, width: 1000, height: 600 }) as unknown as ViewportStore);
  const drag = createStore<LiveDragState>(() => ({ positions: new Map() }));
  const viewport = document.createElement("div");
  viewport.className = "react-flow__viewport";
  for (const name of ["react-flow__edges", "react-flow__nodes", "react-flow__viewport-portal"]) {
    const child = document.createElement("div");
    child.className = name;
    viewport.append(child);
  }
  const write = () => (viewport.style.transform = componentTransform(store.getState().transform));
  write();
  store.subscribe(write);
  const moveTo = (next: Transform) => store.setState({ transform: next });
  const children = () => [...viewport.children].map((child) => (child as HTMLElement).style.transform);
  const detach = attachFarLayer(store, viewport, drag);
  return { viewport, moveTo, children, drag, detach };
}

describe("the far layer on the component's viewport", () => {
  it("far out translates the viewport only and scales its children, while a pan leaves them", () => {
    const { viewport, moveTo, children } = attachedViewport([300.5, 200, 0.1]);
    expect(viewport.style.transform).toBe("translate(301px,200px)");
    expect(children()).toEqual(Array(3).fill("translate(-0.5px,0px) scale(0.1)"));
    expect(viewport.classList.contains(FAR_LAYER_CLASS)).toBe(true);

    const restyled = new MutationObserver(() => {});
    for (const child of viewport.children) restyled.observe(child, { attributes: true });
    moveTo([294.5, 208, 0.1]);
    expect(viewport.style.transform).toBe("translate(295px,208px)");
    expect(restyled.takeRecords()).toEqual([]);
  });

  it("zooming in across the band gives back the component's transform exactly, and out again the layer", () => {
    const { viewport, moveTo, children } = attachedViewport([0, 0, 0.1]);
    moveTo([12.5, 7.25, 0.31]);
    expect(viewport.style.transform).toBe("translate(12.5px,7.25px) scale(0.31)");
    expect(children()).toEqual(["", "", ""]);
    expect(viewport.classList.contains(FAR_LAYER_CLASS)).toBe(false);

    moveTo([12, 7, 0.2]);
    expect(viewport.style.transform).toBe("translate(12px,7px)");
    expect(children()).toEqual(Array(3).fill("scale(0.2)"));
  });

  it("places a child mounted later, such as a connection line, like the others", async () => {
    const { viewport } = attachedViewport([40, 40, 0.15]);
    const line = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    viewport.append(line);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(line.style.transform).toBe("scale(0.15)");
  });

  it("detached, leaves the viewport as the component has it", () => {
    const { viewport, moveTo, children, drag, detach } = attachedViewport([40, 40, 0.15]);
    drag.setState({ positions: new Map([["a", { x: 1, y: 2 }]]) });
    detach();
    expect(viewport.style.transform).toBe("translate(40px,40px) scale(0.15)");
    expect(children()).toEqual(["", "", ""]);
    expect(viewport.classList.contains(FAR_LAYER_CLASS)).toBe(false);
    expect(viewport.classList.contains(FAR_LAYER_DRAG_CLASS)).toBe(false);
    moveTo([50, 40, 0.15]);
    expect(viewport.style.transform).toBe("translate(50px,40px) scale(0.15)");
  });

  it("marks the viewport while a drag runs, keeping the split transforms", () => {
    const { viewport, drag, children } = attachedViewport([40, 40, 0.15]);
    drag.setState({ positions: new Map([["a", { x: 1, y: 2 }]]) });
    expect(viewport.classList.contains(FAR_LAYER_DRAG_CLASS)).toBe(true);
    expect([viewport.style.transform, ...children()]).toEqual(["translate(40px,40px)", ...Array(3).fill("scale(0.15)")]);
    drag.setState({ positions: new Map() });
    expect(viewport.classList.contains(FAR_LAYER_DRAG_CLASS)).toBe(false);
  });
});
