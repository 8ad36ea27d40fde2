// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore } from "@/canvas";
import { edge, node } from "@/canvas/testSupport";
import { ReferenceChips } from "./components/chips/ReferenceChips";
import { useNodeReferences } from "./components/useNodeReferences";
import type { ReferenceLimits } from "./model/limits";

let display: "thumb" | "chip" = "chip";
vi.mock("./wiring/upstreamDisplay", () => ({ useUpstreamDisplay: () => display }));

function Row({ limits }: { limits?: ReferenceLimits }) {
  const references = useNodeReferences("n", "image", limits);
  return <ReferenceChips nodeId="n" panel="image" references={references} />;
}

/** g -> t -> n, a -> n, b -> n, c -> n (g an image behind a text node). */
function show({ penetrate = false, limits }: { penetrate?: boolean; limits?: ReferenceLimits } = {}) {
  const nodes = [node("g", "image"), node("t", "text"), node("a", "image"), node("b", "image"), node("c", "image"), node("n", "image", { penetrate })];
  const edges = [edge("g", "t"), edge("t", "n"), edge("a", "n"), edge("b", "n"), edge("c", "n")];
  canvasStore.getState().loadDocument({ nodes, edges }, "wf");
  render(
    <ReactFlowProvider>
      <Row limits={limits} />
    </ReactFlowProvider>,
  );
}

const chipTexts = () => [...document.querySelectorAll("[data-chip-id]")].map((chip) => chip.textContent?.replace("×", ""));
const data = () => canvasStore.getState().nodes.find((n) => n.id === "n")!.data;

afterEach(() => {
  cleanup();
  display = "chip";
});

describe("reference chips", () => {
  it("lists direct sources, and the ancestors too once 透传 is on", () => {
    show();
    expect(chipTexts()).toEqual(["@图片1", "@图片2", "@图片3"]);
    fireEvent.click(screen.getByRole("button", { name: "透传" }));
    expect(data().penetrate).toBe(true);
    expect(chipTexts()).toEqual(["@图片1", "@图片2", "@图片3", "@图片4"]);
  });

  it("removes the edge of a direct source; an ancestor's remove does nothing", () => {
    show({ penetrate: true });
    fireEvent.click(screen.getByRole("button", { name: "移除上游 图片4" }));
    expect(canvasStore.getState().edges).toHaveLength(5);
    fireEvent.click(screen.getByRole("button", { name: "移除上游 图片2" }));
    expect(canvasStore.getState().edges.map((e) => e.id)).not.toContain("b->n");
    expect(chipTexts()).toEqual(["@图片1", "@图片2", "@图片3"]);
  });

  it("frames the references past the model's limit in red", () => {
    show({ limits: { images: 2 } });
    const framed = [...document.querySelectorAll("[data-chip-id]")].map((chip) => chip.classList.contains("is-over-limit"));
    expect(framed).toEqual([false, false, true]);
  });

  it("shows the 透传 toggle without chips when nothing is upstream", () => {
    canvasStore.getState().loadDocument({ nodes: [node("n", "image")], edges: [] }, "wf");
    render(
      <ReactFlowProvider>
        <Row />
      </ReactFlowProvider>,
    );
    expect(screen.getByRole("button", { name: "透传" })).toBeTruthy();
    expect(chipTexts()).toEqual([]);
  });

  it("shows an icon for a reference whose file is missing in thumbnail mode", () => {
    display = "thumb";
    show();
    const chip = document.querySelector("[data-chip-id]")!;
    expect(chip.querySelector("svg")).not.toBeNull();
    expect(chip.textContent).not.toContain("@");
  });
});

describe("reordering chips", () => {
  /** Chips 40 px wide side by side from x = 0. */
  function layOut() {
    document.querySelectorAll<HTMLElement>("[data-chip-id]").forEach((chip, index) => {
      chip.getBoundingClientRect = () => new DOMRect(index * 50, 0, 40, 40);
    });
  }
  const pointer = (type: string, x: number, target: EventTarget = window) =>
    act(() => {
      target.dispatchEvent(new PointerEvent(type, { clientX: x, clientY: 10, bubbles: true, pointerId: 1, button: 0 }));
    });

  it("moves a chip dragged past 5 px and writes the order", () => {
    show();
    layOut();
    const first = document.querySelector<HTMLElement>('[data-chip-id="a"]')!;
    pointer("pointerdown", 20, first);
    pointer("pointermove", 24);
    expect(document.querySelector(".reference-chip__gap")).toBeNull();
    pointer("pointermove", 120);
    expect(document.querySelector(".reference-chip__gap")).not.toBeNull();
    pointer("pointerup", 120);
    expect(data().mediaOrder).toEqual(["b", "c", "a"]);
    expect(chipTexts()).toEqual(["@图片1", "@图片2", "@图片3"]);
    expect(document.querySelector('[data-chip-id="a"]')!.textContent).toContain("@图片3");
  });

  it("changes nothing for a cancelled drag or a press without movement", () => {
    show();
    layOut();
    const first = document.querySelector<HTMLElement>('[data-chip-id="a"]')!;
    pointer("pointerdown", 20, first);
    pointer("pointermove", 120);
    pointer("pointercancel", 120);
    pointer("pointerdown", 20, first);
    pointer("pointerup", 21);
    expect(data().mediaOrder).toBeUndefined();
  });
});
