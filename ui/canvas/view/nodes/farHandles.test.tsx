// @vitest-environment happy-dom
import { act, cleanup, render } from "@testing-library/react";
import { ReactFlowProvider, useReactFlowStoreApi, type InternalNode, type NodeProps, type ReactFlowStoreApi } from "@xyflow/react";
import { useState } from "react";
import { FarBandContext } from "../farBand";
import { SIZE_KNOWN_CLASS } from "../flowElements";
import { zoomBand } from "../model/zoomBands";
import { frameHandles } from "./frameGeometry";
import { NodeFrame } from "./NodeFrame";
import { registerFarNodeBody } from "./nodeBodies";
import { pagePointerReach, usePointerReachFeed } from "./pagePointerReach";

const unregister: (() => void)[] = [];
beforeAll(() => unregister.push(registerFarNodeBody("text", () => null)));
afterAll(() => unregister.forEach((undo) => undo()));
afterEach(() => {
  cleanup();
  pagePointerReach.pointerAt(null);
});

const WIDTH = 437;
const HEIGHT = 169;

/** A text node at (1000, 500) as the component knows it: its size and handles given. */
function internalNode(className: string): InternalNode {
  const handles = frameHandles("text", WIDTH, HEIGHT).map((handle) => ({ ...handle, nodeId: "n", width: handle.width ?? 1, height: handle.height ?? 1 }));
  return {
    id: "n",
    type: "text",
    position: { x: 1000, y: 500 },
    data: {},
    className,
    measured: { width: WIDTH, height: HEIGHT },
    internals: {
      positionAbsolute: { x: 1000, y: 500 },
      z: 0,
      isParent: false,
      userNode: {} as never,
      handleBounds: { source: handles.filter((h) => h.type === "source"), target: handles.filter((h) => h.type === "target") },
    },
  } as InternalNode;
}

function drawFarNode({ selected = false, className = SIZE_KNOWN_CLASS, zoom = 0.1 } = {}) {
  let stores: ReactFlowStoreApi | null = null;
  function Seeded({ children }: { children: React.ReactNode }) {
    stores = useReactFlowStoreApi();
    useState(() => {
      stores!.nodesStore.setState({ nodeLookup: new Map([["n", internalNode(className)]]) });
      stores!.viewportStore.setState({ transform: [0, 0, zoom] });
    });
    usePointerReachFeed();
    return <>{children}</>;
  }
  const props = { id: "n", type: "text", data: { label: "" }, selected, isConnectable: true } as unknown as NodeProps;
  const view = render(
    <ReactFlowProvider>
      <Seeded>
        <FarBandContext.Provider value={zoomBand(zoom) === "far"}>
          <NodeFrame {...props} />
        </FarBandContext.Provider>
      </Seeded>
    </ReactFlowProvider>,
  );
  // The frame says when it holds handles: only then is it the box they are placed in far out.
  const handles = () => {
    const count = view.container.querySelectorAll(".canvas-handle").length;
    expect(view.container.querySelector(".canvas-node")!.classList.contains("has-handles")).toBe(count > 0);
    return count;
  };
  return { view, stores: stores!, handles };
}

describe("the handles of a node drawn far", () => {
  it.each<[string, Parameters<typeof drawFarNode>[0], number]>([
    ["left out at rest", {}, 0],
    ["drawn while it is selected", { selected: true }, 2],
    ["drawn when the component may measure its wrapper", { className: "" }, 2],
    ["drawn nearer in", { zoom: 0.31 }, 2],
  ])("are %s", (_what, options, count) => {
    expect(drawFarNode(options).handles()).toBe(count);
  });

  it.each<[string, { x: number; y: number }, number]>([
    ["within the magnet's reach of the input handle", { x: 1000 - 29 - 90, y: 500 + HEIGHT / 2 }, 2],
    ["within the magnet's reach of the output handle", { x: 1000 + WIDTH + 29 + 90, y: 500 + HEIGHT / 2 - 90 }, 2],
    ["beyond the reach", { x: 1000 - 29 - 150, y: 500 + HEIGHT / 2 }, 0],
  ])("come with the pointer %s, and go with it", (_where, point, count) => {
    const node = drawFarNode();
    act(() => pagePointerReach.pointerAt(point));
    expect(node.handles()).toBe(count);
    act(() => pagePointerReach.pointerAt({ x: 0, y: 0 }));
    expect(node.handles()).toBe(0);
  });

  it("follow the node to where the component moves it", () => {
    const node = drawFarNode();
    const nearInput = (x: number) => ({ x: x - 29 - 90, y: 500 + HEIGHT / 2 });
    act(() => pagePointerReach.pointerAt(nearInput(1000)));
    expect(node.handles()).toBe(2);
    const moved = internalNode(SIZE_KNOWN_CLASS);
    moved.internals.positionAbsolute = { x: 3000, y: 500 };
    node.stores.nodesStore.setState({ nodeLookup: new Map([["n", moved]]) });
    act(() => pagePointerReach.pointerAt(nearInput(1000)));
    expect(node.handles()).toBe(0);
    act(() => pagePointerReach.pointerAt(nearInput(3000)));
    expect(node.handles()).toBe(2);
  });
});
