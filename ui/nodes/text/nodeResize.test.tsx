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
  it.each<[string, CanvasNode[], number, number, { x: number; y: number }]>([
    ["a member grown past its group's right edge is stored where it is drawn", [group, member(150, 42)], 100, 0, { x: 100, y: 42 }],
    ["a member grown past its group's bottom edge is stored where it is drawn", [group, member(16, 150)], 0, 100, { x: 16, y: 100 }],
    ["a member grown wider than its group lines up with the group's right edge", [group, member(16, 42)], 300, 0, { x: -100, y: 42 }],
    ["a member that still fits stays where it is", [group, member(16, 42)], 100, 50, { x: 16, y: 42 }],
    ["a free node stays where it is", [text("f", 900, 600)], 100, 50, { x: 900, y: 600 }],
  ])("%s", (_name, nodes, dx, dy, position) => {
    canvasStore.getState().loadDocument({ nodes, edges: [] }, "wf-1");
    const resized = nodes.at(-1)!;
    dragCorner(resized, dx, dy);
    expect(stored(resized.id)).toEqual({ position, width: 200 + dx, height: 100 + dy });

    // One undo step takes size and place back together.
    act(() => canvasStore.getState().undo());
    expect(stored(resized.id)).toEqual({ position: resized.position, width: 200, height: 100 });
    expect(canvasStore.getState().pastStates).toHaveLength(0);
  });
});
