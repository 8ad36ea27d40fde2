// @vitest-environment happy-dom
import { act, cleanup, render } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore, type CanvasNode, type NodeBodyProps } from "@/canvas";
import { TextNodeBody } from "./components/TextNodeBody";

afterEach(cleanup);

// A group at (100, 100), 400 x 300; the canvas component draws its members inside it.
const group: CanvasNode = { id: "g", type: "group", position: { x: 100, y: 100 }, width: 400, height: 300, data: { label: "组", childIds: ["m"] } };
const text = (id: string, x: number, y: number, extra: Partial<CanvasNode> = {}): CanvasNode => ({
  id,
  type: "text",
  position: { x, y },
  data: { label: id, kind: "text", content: id, width: 200, height: 100 },
  ...extra,
});
const member = (x: number, y: number) => text("m", x, y, { parentId: "g", extent: "parent" });

/** The text node's body drawn as the canvas draws it, its corner handle dragged by (dx, dy) at zoom 1. */
function dragCorner(node: CanvasNode, dx: number, dy: number) {
  const props = { id: node.id, type: "text", data: node.data, selected: true } as NodeBodyProps;
  const { container } = render(
    <ReactFlowProvider>
      <TextNodeBody {...props} />
    </ReactFlowProvider>,
  );
  const handle = container.querySelector(".text-node__resize")!;
  const pointer = (type: string, x: number, y: number) => new PointerEvent(type, { bubbles: true, pointerId: 1, button: 0, clientX: x, clientY: y });
  act(() => {
    handle.dispatchEvent(pointer("pointerdown", 500, 500));
    window.dispatchEvent(pointer("pointermove", 500 + dx, 500 + dy));
    window.dispatchEvent(pointer("pointerup", 500 + dx, 500 + dy));
  });
}

const stored = (id: string) => {
  const node = canvasStore.getState().nodes.find((n) => n.id === id)!;
  return { position: node.position, width: node.data.width, height: node.data.height };
};

describe("resizing a text node from its corner", () => {
  // A member stays where it is; its group grows to hold it.
  it.each<[string, CanvasNode[], number, number, { width: number; height: number }]>([
    ["a member grown past its group's right edge grows the group", [group, member(150, 42)], 100, 0, { width: 450, height: 300 }],
    ["a member grown past its group's bottom edge grows the group", [group, member(16, 150)], 0, 100, { width: 400, height: 350 }],
    ["a member grown wider than its group grows the group", [group, member(16, 42)], 300, 0, { width: 516, height: 300 }],
    ["a member that still fits leaves the group as it is", [group, member(16, 42)], 100, 50, { width: 400, height: 300 }],
    ["a free node", [text("f", 900, 600)], 100, 50, { width: 400, height: 300 }],
  ])("%s", (_name, nodes, dx, dy, groupSize) => {
    canvasStore.getState().loadDocument({ nodes, edges: [] }, "wf-1");
    const resized = nodes.at(-1)!;
    dragCorner(resized, dx, dy);
    expect(stored(resized.id)).toEqual({ position: resized.position, width: 200 + dx, height: 100 + dy });
    const g = canvasStore.getState().nodes.find((n) => n.id === "g");
    expect(g ? { width: g.width, height: g.height } : groupSize).toEqual(groupSize);

    // One undo step takes the size and the group's growth back together.
    act(() => canvasStore.getState().undo());
    expect(stored(resized.id)).toEqual({ position: resized.position, width: 200, height: 100 });
    expect(canvasStore.getState().nodes.find((n) => n.id === "g")?.width ?? 400).toBe(400);
    expect(canvasStore.getState().pastStates).toHaveLength(0);
  });
});
