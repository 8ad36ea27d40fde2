// @vitest-environment happy-dom
import { act, cleanup, render } from "@testing-library/react";
import { ReactFlowProvider, useReactFlowStoreApi, type ReactFlowStoreApi } from "@xyflow/react";
import type { manualClock } from "./testSupport";

const clock = vi.hoisted(() => ({ current: null as ReturnType<typeof manualClock> | null }));
vi.mock("./pageDetail", async () => {
  const { manualClock: makeClock } = await import("./testSupport");
  const { createDetailScheduler: make } = await import("./store/detailScheduler");
  clock.current = makeClock();
  return { pageDetail: make(clock.current) };
});

const { pageDetail } = await import("./pageDetail");
const { DetailLevels } = await import("./components/DetailLevels");

afterEach(cleanup);

/** The canvas component's stores around the real detail levels, as the canvas view draws them while a workflow opens. */
function openCanvas() {
  let stores: ReactFlowStoreApi | null = null;
  const Stores = () => {
    stores = useReactFlowStoreApi();
    return null;
  };
  const drawn = (workflowId: string, placed: boolean) => (
    <ReactFlowProvider>
      <Stores />
      <DetailLevels workflowId={workflowId} placed={placed} />
    </ReactFlowProvider>
  );
  const view = render(drawn("wf-1", false));
  const node = { id: "t", internals: { positionAbsolute: { x: 0, y: 0 } }, measured: { width: 437, height: 169 } };
  act(() => {
    // The pane measured and the nodes known, at the far zoom the view holds until the opening viewport is placed.
    stores!.viewportStore.setState({ width: 1200, height: 800, transform: [0, 0, 0.1] });
    stores!.nodesStore.setState({ nodeLookup: new Map([["t", node]]) } as never);
  });
  const frames = (count: number) => act(() => Array.from({ length: count }, () => clock.current!.frame()));
  const zoomTo = (zoom: number) => act(() => stores!.viewportStore.setState({ transform: [0, 0, zoom] }));
  return { view, drawn, frames, zoomTo };
}

describe("the detail levels while a workflow opens", () => {
  it("give the nodes in view their detail in the frames after the opening viewport is placed, without a settle", () => {
    const { view, drawn, frames, zoomTo } = openCanvas();
    frames(3);
    expect(pageDetail.hasDetail("t")).toBe(false);
    zoomTo(0.8);
    view.rerender(drawn("wf-1", true));
    frames(2);
    expect(pageDetail.hasDetail("t")).toBe(true);

    // Zooming once the workflow is open holds promotions back as before.
    zoomTo(0.9);
    frames(1);
    expect(pageDetail.promotionsHeld()).toBe(true);
  });

  it("start afresh for the next workflow: no detail until it is placed, then at once", () => {
    const { view, drawn, frames, zoomTo } = openCanvas();
    zoomTo(0.8);
    view.rerender(drawn("wf-1", true));
    frames(2);
    expect(pageDetail.hasDetail("t")).toBe(true);

    view.rerender(drawn("wf-2", false));
    zoomTo(0.1);
    frames(3);
    expect(pageDetail.hasDetail("t")).toBe(false);
    zoomTo(0.6);
    view.rerender(drawn("wf-2", true));
    frames(2);
    expect(pageDetail.hasDetail("t")).toBe(true);
  });
});
