// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { ReactFlowProvider, useReactFlowStoreApi } from "@xyflow/react";
import { useEffect } from "react";
import { titleBarCentre } from "@/canvas/view/titleBarCentre";
import { GenerationPanelFrame, type GenerationPanelFrameProps } from "./GenerationPanelFrame";
import { PANEL_SHIFT } from "./useKeptOnCanvas";

afterEach(cleanup);

function Canvas({ zoom, drawingBox }: { zoom: number; drawingBox: boolean }) {
  const stores = useReactFlowStoreApi();
  useEffect(() => {
    stores.viewportStore.setState({ transform: [0, 0, zoom] });
    stores.optionsStore.setState({ userSelectionActive: drawingBox });
  }, [stores, zoom, drawingBox]);
  return null;
}

function panel(props: Partial<GenerationPanelFrameProps> = {}, zoom = 1, drawingBox = false) {
  const canvasClick = vi.fn();
  const view = render(
    <ReactFlowProvider>
      <Canvas zoom={zoom} drawingBox={drawingBox} />
      <div onClick={canvasClick}>
        <GenerationPanelFrame nodeId="n" kind="image" references={<span>参考</span>} prompt={<span>提示词</span>} toolbar={<button>生成图片</button>} {...props} />
      </div>
    </ReactFlowProvider>,
  );
  return { view, canvasClick, box: () => view.container.querySelector<HTMLElement>(".gen-panel") };
}

describe("the generation panel frame", () => {
  it.each<[string, Partial<GenerationPanelFrameProps>, number, string, string]>([
    ["image at zoom 1", {}, 1, "633.6px", `translateX(-50%) ${PANEL_SHIFT} scale(1)`],
    ["image zoomed in", {}, 2, "633.6px", `translateX(-50%) ${PANEL_SHIFT} scale(0.5)`],
    ["a wide video", { kind: "video", width: 1000 }, 1, "760.32px", `translateX(-50%) ${PANEL_SHIFT} scale(1)`],
  ])("sizes itself: %s", (_case, props, zoom, width, transform) => {
    const { box } = panel(props, zoom);
    expect(box()!.style.width).toBe(width);
    expect(box()!.style.transform).toBe(transform);
  });

  it("keeps clicks from the canvas and stays out of drags and wheel zoom", () => {
    const { view, canvasClick, box } = panel();
    fireEvent.click(view.getByText("提示词"));
    expect(canvasClick).not.toHaveBeenCalled();
    expect(box()!.className).toContain("nodrag nowheel");
  });

  it("is not drawn while a selection box is drawn", () => {
    expect(panel({}, 1, true).box()).toBeNull();
  });

  it("moves into a full-window dialog and back, hiding the title bar's centre meanwhile", () => {
    const { view, box } = panel();
    fireEvent.click(view.getByRole("button", { name: "全屏放大" }));
    const dialog = document.body.querySelector<HTMLElement>('[role="dialog"][aria-label="属性面板全屏"]');
    expect(dialog?.textContent).toContain("提示词");
    expect(box()).toBeNull();
    expect(titleBarCentre.getState().hidden).toBe(true);

    act(() => void fireEvent.keyDown(document.body, { key: "Escape" }));
    expect(document.body.querySelector('[aria-label="属性面板全屏"]')).toBeNull();
    expect(box()!.textContent).toContain("提示词");
    expect(titleBarCentre.getState().hidden).toBe(false);

    fireEvent.click(view.getByRole("button", { name: "全屏放大" }));
    fireEvent.click(view.getByRole("button", { name: "退出全屏" }));
    expect(box()).not.toBeNull();
  });
});
