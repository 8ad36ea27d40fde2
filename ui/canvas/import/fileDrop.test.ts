// @vitest-environment happy-dom
import { canvasDropOf, OUTSIDE_CANVAS_ATTRIBUTE, type DragDropPayload } from "./fileDrop";

describe("a file drop", () => {
  const canvas = document.createElement("div");
  const minimap = canvas.appendChild(document.createElement("div"));
  const toolbar = document.createElement("div");
  const library = canvas.appendChild(document.createElement("aside"));
  library.setAttribute(OUTSIDE_CANVAS_ATTRIBUTE, "");
  const libraryTile = library.appendChild(document.createElement("img"));
  const place = (target: Element | null, devicePixelRatio?: number) => {
    const elementAt = vi.fn(() => target);
    return { elementAt, canvas, devicePixelRatio };
  };
  const drop = (extra: Partial<DragDropPayload> = {}): DragDropPayload => ({
    type: "drop",
    paths: ["/d/a.png"],
    position: { x: 300, y: 200 },
    ...extra,
  });

  it("imports at the page point of a drop onto the canvas or an element on it", () => {
    const at = place(minimap, 2);
    expect(canvasDropOf(drop(), at)).toEqual({ paths: ["/d/a.png"], point: { x: 150, y: 100 } });
    expect(at.elementAt).toHaveBeenCalledWith({ x: 150, y: 100 });
    expect(canvasDropOf(drop(), place(canvas, undefined))?.point).toEqual({ x: 300, y: 200 });
  });

  it.each([
    ["onto an element outside the canvas", drop(), toolbar],
    ["onto a panel over the canvas that is not part of it", drop(), libraryTile],
    ["onto nothing", drop(), null],
    ["without paths", drop({ paths: [] }), canvas],
    ["of a drag entering", drop({ type: "enter" }), canvas],
    ["of a drag moving", { type: "over", position: { x: 1, y: 1 } }, canvas],
    ["of a drag leaving", { type: "leave" }, canvas],
  ])("imports nothing %s", (_case, payload, target) => {
    expect(canvasDropOf(payload, place(target))).toBeNull();
  });
});
