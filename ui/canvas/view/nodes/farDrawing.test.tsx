// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { ReactFlowProvider, useReactFlowStoreApi, type NodeProps, type ReactFlowStoreApi } from "@xyflow/react";
import { canvasStore } from "../../store/canvasStore";
import { FarBandContext } from "../farBand";
import { zoomBand } from "../model/zoomBands";
import { NodeFrame } from "./NodeFrame";
import { registerFarNodeBody, registerNodeBody } from "./nodeBodies";

const unregister: (() => void)[] = [];
beforeAll(() => {
  unregister.push(
    registerNodeBody("text", () => <div>正文</div>),
    registerFarNodeBody("text", () => <div>远景</div>),
    registerNodeBody("audio", () => <div>正文</div>),
  );
});
afterAll(() => unregister.forEach((undo) => undo()));
afterEach(() => {
  cleanup();
  canvasStore.setState({ selectionOrder: [] });
});

function drawNode(type: string, zoom: number, selected = false) {
  let stores: ReactFlowStoreApi | null = null;
  const Stores = () => {
    stores = useReactFlowStoreApi();
    return null;
  };
  const props = { id: "n", type, data: { label: "" }, selected, isConnectable: true } as unknown as NodeProps;
  // The canvas tells its nodes the band of its zoom.
  const drawn = (at: number) => (
    <ReactFlowProvider>
      <Stores />
      <FarBandContext.Provider value={zoomBand(at) === "far"}>
        <NodeFrame {...props} />
      </FarBandContext.Provider>
    </ReactFlowProvider>
  );
  const view = render(drawn(zoom));
  const setZoom = (next: number) => {
    act(() => stores!.viewportStore.setState({ transform: [0, 0, next] }));
    view.rerender(drawn(next));
  };
  setZoom(zoom);
  const frame = () => view.container.querySelector(".canvas-node")!;
  return { view, setZoom, frame, shows: () => frame().textContent };
}

describe("a node zoomed far out", () => {
  it.each<[string, string, number, string]>([
    ["a kind with a far body, far band", "text", 0.1, "远景"],
    ["a kind with a far body, at the band's edge", "text", 0.3, "远景"],
    ["a kind with a far body, just past the far band", "text", 0.31, "正文"],
    ["a kind without a far body", "audio", 0.1, "正文"],
  ])("draws its far body only where it has one and the zoom is in the far band: %s", (_what, type, zoom, shown) => {
    expect(drawNode(type, zoom).shows()).toBe(shown);
  });

  it("follows the zoom across the band's edge both ways", () => {
    const node = drawNode("text", 0.8);
    node.setZoom(0.2);
    expect(node.shows()).toBe("远景");
    expect(node.frame().className).toContain("is-far");
    node.setZoom(0.5);
    expect(node.shows()).toBe("正文");
    expect(node.frame().className).not.toContain("is-far");
  });

  it("draws in full once the pointer entered it, also after the pointer left", () => {
    const node = drawNode("text", 0.1);
    fireEvent.pointerEnter(node.frame());
    expect(node.shows()).toBe("正文");
    fireEvent.pointerLeave(node.frame());
    expect(node.shows()).toBe("正文");
  });

  it.each<[string, string[][], string]>([
    ["the only selected node draws in full", [["n"]], "正文"],
    ["one of several selected nodes stays far", [["n", "m"]], "远景"],
    ["a selected node left alone in the selection draws in full", [["n", "m"], ["n"]], "正文"],
  ])("%s", (_what, selections, shown) => {
    const node = drawNode("text", 0.1, true);
    for (const selection of selections) act(() => canvasStore.setState({ selectionOrder: selection }));
    expect(node.shows()).toBe(shown);
  });
});
