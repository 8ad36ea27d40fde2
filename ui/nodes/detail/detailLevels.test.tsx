// @vitest-environment happy-dom
import { act, cleanup, render } from "@testing-library/react";
import { ReactFlowProvider, useReactFlowStoreApi, type ReactFlowStoreApi } from "@xyflow/react";
import type { manualPageDetail } from "./testSupport";

vi.mock("./pageDetail", async () => (await import("./testSupport")).manualPageDetail());

const { pageDetail, clock } = (await import("./pageDetail")) as unknown as ReturnType<typeof manualPageDetail>;
const { DetailLevels } = await import("./components/DetailLevels");

afterEach(cleanup);

/** The canvas component's stores around the real detail levels, as the canvas view draws them while a workflow opens. */
function openCanvas() {
  let stores: ReactFlowStoreApi | null = null;
  const Stores = () => {
    stores = useReactFlowStoreApi();
    return null;
  };
  const drawn = (workflowId: string, ready: boolean) => (
    <ReactFlowProvider>
      <Stores />
      <DetailLevels workflowId={workflowId} ready={ready} />
    </ReactFlowProvider>
  );
  const view = render(drawn("wf-1", false));
  const node = { id: "t", internals: { positionAbsolute: { x: 0, y: 0 } }, measured: { width: 437, height: 169 } };
  act(() => {
    // The pane measured and the nodes known, at the far zoom the view holds until it places the opening viewport.
    stores!.viewportStore.setState({ width: 1200, height: 800, transform: [0, 0, 0.1] });
    stores!.nodesStore.setState({ nodeLookup: new Map([["t", node]]) } as never);
  });
  const frames = (count: number) => act(() => Array.from({ length: count }, () => clock.frame()));
  const zoomTo = (zoom: number) => act(() => stores!.viewportStore.setState({ transform: [0, 0, zoom] }));
  /** The view places the workflow's opening viewport at `zoom` and becomes ready; two frames follow. */
  const place = (workflowId: string, zoom: number) => {
    zoomTo(zoom);
    view.rerender(drawn(workflowId, true));
    frames(2);
  };
  return { view, drawn, frames, zoomTo, place };
}

describe("the detail levels while a workflow opens", () => {
  it("give the nodes in view their detail in the frames after the view is ready at the opening viewport, without a settle", () => {
    const { frames, zoomTo, place } = openCanvas();
    frames(3);
    expect(pageDetail.hasDetail("t")).toBe(false);
    place("wf-1", 0.8);
    expect(pageDetail.hasDetail("t")).toBe(true);

    // Zooming once the workflow is open holds promotions back as before.
    zoomTo(0.9);
    frames(1);
    expect(pageDetail.promotionsHeld()).toBe(true);
  });

  it("start afresh for the next workflow: no detail until its view is ready, then at once", () => {
    const { view, drawn, frames, zoomTo, place } = openCanvas();
    place("wf-1", 0.8);
    expect(pageDetail.hasDetail("t")).toBe(true);

    view.rerender(drawn("wf-2", false));
    zoomTo(0.1);
    frames(3);
    expect(pageDetail.hasDetail("t")).toBe(false);
    place("wf-2", 0.6);
    expect(pageDetail.hasDetail("t")).toBe(true);
  });
});
