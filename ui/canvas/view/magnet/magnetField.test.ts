// @vitest-environment happy-dom
import { createMagnetField } from "./magnetField";

/** A handle element whose centre sits at a client point (the canvas shows zoom 1 at the origin). */
function handleAt(x: number, y: number): HTMLElement {
  const element = document.createElement("div");
  document.body.appendChild(element);
  element.getBoundingClientRect = () => {
    const dx = parseFloat(element.style.getPropertyValue("--magnet-tx") || "0");
    const dy = parseFloat(element.style.getPropertyValue("--magnet-ty") || "0");
    return new DOMRect(x - 10 + dx, y - 10 + dy, 20, 20);
  };
  return element;
}

const offsetOf = (element: HTMLElement) => [
  parseFloat(element.style.getPropertyValue("--magnet-tx") || "0"),
  parseFloat(element.style.getPropertyValue("--magnet-ty") || "0"),
];

function setUp() {
  const frames: (() => void)[] = [];
  const field = createMagnetField({
    viewport: () => ({ x: 0, y: 0, zoom: 1, originX: 0, originY: 0 }),
    nextFrame: (callback) => frames.push(callback),
  });
  const runFrames = (count: number) => {
    for (let i = 0; i < count && frames.length > 0; i++) frames.shift()!();
  };
  return { field, runFrames, frames };
}

afterEach(() => {
  document.body.innerHTML = "";
});

describe("magnetic handles", () => {
  it("pull the nearest handle 30 % of the way per frame toward a pointer within 50 units; the other stays", () => {
    const { field, runFrames } = setUp();
    const near = handleAt(100, 100);
    const far = handleAt(160, 100);
    field.register(near);
    field.register(far);
    runFrames(1);
    field.pointerAt({ x: 120, y: 110 }, false);
    runFrames(1);
    expect(offsetOf(near)).toEqual([6, 3]);
    expect(offsetOf(far)).toEqual([0, 0]);
    expect(near.classList.contains("magnet-active")).toBe(true);
    runFrames(200);
    expect(offsetOf(near)).toEqual([20, 10]);
  });

  it("let the handle snap back when the pointer goes over a node's body, and stop the frame loop", () => {
    const { field, runFrames, frames } = setUp();
    const handle = handleAt(100, 100);
    field.register(handle);
    field.pointerAt({ x: 110, y: 100 }, false);
    runFrames(3);
    field.pointerAt({ x: 110, y: 100 }, true);
    runFrames(1);
    expect(offsetOf(handle)).toEqual([0, 0]);
    expect(handle.classList.contains("magnet-active")).toBe(false);
    expect(frames).toHaveLength(0);
  });

  it("measure at most 8 newly registered handles per frame", () => {
    const { field, runFrames } = setUp();
    const handles = Array.from({ length: 10 }, (_, i) => handleAt(1000 + i * 300, 0));
    for (const handle of handles) field.register(handle);
    const measured = handles.map((handle) => vi.spyOn(handle, "getBoundingClientRect"));
    runFrames(1);
    expect(measured.filter((spy) => spy.mock.calls.length > 0)).toHaveLength(8);
    runFrames(1);
    expect(measured.every((spy) => spy.mock.calls.length > 0)).toBe(true);
  });
});
