// @vitest-environment happy-dom
import { act, cleanup, render } from "@testing-library/react";
import { Position, ReactFlowProvider, type EdgeProps } from "@xyflow/react";
import { FarBandContext } from "../farBand";
import { pagePointerReach } from "../nodes/pagePointerReach";
import { CurveEdge } from "./CurveEdge";

afterEach(() => {
  cleanup();
  pagePointerReach.pointerAt(null);
});

function drawEdge(far: boolean) {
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
      <FarBandContext.Provider value={far}>
        <svg>
          <CurveEdge {...props} />
        </svg>
      </FarBandContext.Provider>
    </ReactFlowProvider>,
  );
  return { picking: () => view.container.querySelectorAll(".react-flow__edge-interaction").length, curves: () => view.container.querySelectorAll(".canvas-edge").length };
}

describe("an edge's picking stroke", () => {
  it.each<[string, boolean, number]>([
    ["drawn nearer in", false, 1],
    ["left out far out", true, 0],
  ])("is %s, beside the curve", (_what, far, picking) => {
    const edge = drawEdge(far);
    expect(edge.picking()).toBe(picking);
    expect(edge.curves()).toBe(1);
  });

  it("comes far out while the pointer is near the curve, and goes with it", () => {
    const edge = drawEdge(true);
    act(() => pagePointerReach.pointerAt({ x: 200, y: 100 }));
    expect(edge.picking()).toBe(1);
    act(() => pagePointerReach.pointerAt({ x: 200, y: 400 }));
    expect(edge.picking()).toBe(0);
  });
});
