import { act, cleanup, render } from "@testing-library/react";
import { Position, ReactFlowProvider, useReactFlowStoreApi, type EdgeProps } from "@xyflow/react";
import { useState } from "react";
import { pagePointerReach } from "../nodes/pagePointerReach";
import { CurveEdge } from "./CurveEdge";

afterEach(() => {
  cleanup();
  pagePointerReach.pointerAt(null);
});

function drawEdge(zoom: number) {
  function AtZoom({ children }: { children: React.ReactNode }) {
    const stores = useReactFlowStoreApi();
    useState(() => stores.viewportStore.setState({ transform: [0, 0, zoom] }));
    return <>{children}</>;
  }
  const props = {
    id: "e",
    sourceX: 0,
    sourceY: 0,
    targetX: 400,
    targetY: 200,
    sourcePosition: Position.Right,
    targetPosition: Position.Left,
  } as EdgeProps;
  const view = render(
    <ReactFlowProvider>
      <AtZoom>
        <svg>
          <CurveEdge {...props} />
        </svg>
      </AtZoom>
    </ReactFlowProvider>,
  );
  return { picking: () => view.container.querySelectorAll(".react-flow__edge-interaction").length, curves: () => view.container.querySelectorAll(".canvas-edge").length };
}

describe("an edge's picking stroke", () => {
  it.each<[string, number, number]>([
    ["drawn nearer in", 0.31, 1],
    ["left out far out", 0.1, 0],
  ])("is %s, beside the curve", (_what, zoom, picking) => {
    const edge = drawEdge(zoom);
    expect(edge.picking()).toBe(picking);
    expect(edge.curves()).toBe(1);
  });

  it("comes far out while the pointer is near the curve, and goes with it", () => {
    const edge = drawEdge(0.1);
    act(() => pagePointerReach.pointerAt({ x: 200, y: 100 }));
    expect(edge.picking()).toBe(1);
    act(() => pagePointerReach.pointerAt({ x: 200, y: 400 }));
    expect(edge.picking()).toBe(0);
  });
});
