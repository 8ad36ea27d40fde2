// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore, closeMenu, openMenu, type CanvasNode } from "@/canvas";
import { GroupNodeBody } from "./components/GroupNodeBody";
import { useResizeEdit } from "./components/useResizeEdit";

const group = (data: CanvasNode["data"] = {}): CanvasNode => ({
  id: "g",
  type: "group",
  position: { x: 100, y: 100 },
  width: 300,
  height: 200,
  data: { label: "分镜", childIds: ["a"], ...data },
});
const member: CanvasNode = { id: "a", type: "text", position: { x: 20, y: 40 }, parentId: "g", data: { label: "a", width: 120, height: 80 } };

function load(data: CanvasNode["data"] = {}) {
  canvasStore.getState().loadDocument({ nodes: [group(data), member], edges: [] }, "wf");
}

const groupNode = () => canvasStore.getState().nodes.find((node) => node.id === "g");

function renderGroup(selected = true) {
  const node = groupNode()!;
  return render(
    <ReactFlowProvider>
      <GroupNodeBody id="g" type="group" data={node.data} selected={selected} />
    </ReactFlowProvider>,
  );
}

afterEach(() => {
  cleanup();
  closeMenu("group-node:g");
});

describe("the group's title", () => {
  it.each([
    ["a name with blanks around it is stored trimmed", "  第一场  ", "第一场"],
    ["a cleared title keeps the old one", "", "分镜"],
    ["a title of blanks keeps the old one", "   ", "分镜"],
  ])("%s", (_case, typed, stored) => {
    load();
    renderGroup();
    fireEvent.doubleClick(screen.getByText("分镜"));
    const input = screen.getByPlaceholderText("输入标题");
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(groupNode()?.data.label).toBe(stored);
  });

  it("stands in 未命名分组 for a group without a label", () => {
    load();
    canvasStore.getState().setDataUntracked("g", { label: "" });
    renderGroup();
    expect(screen.getByText("未命名分组")).toBeTruthy();
  });
});

describe("a locked group", () => {
  const handles = (container: HTMLElement) => container.querySelectorAll(".react-flow__resize-control").length;

  it.each([
    ["selected and unlocked", true, {}, true],
    ["not selected", false, {}, false],
    ["selected but locked", true, { locked: true }, false],
  ])("shows resize handles when %s: %s", (_case, selected, data, shown) => {
    load(data);
    const { container } = renderGroup(selected);
    expect(handles(container) > 0).toBe(shown);
  });

  it.each([
    ["an unlocked group is dissolved", {}, ["a"]],
    ["a locked group stays", { locked: true }, ["g", "a"]],
  ])("取消分组: %s, and the menu closes", (_case, data, ids) => {
    load(data);
    renderGroup();
    act(() => openMenu({ id: "group-node:g", x: 10, y: 10 }));
    fireEvent.click(screen.getByRole("menuitem", { name: "取消分组" }));
    expect(canvasStore.getState().nodes.map((node) => node.id)).toEqual(ids);
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("resizing a group", () => {
  const resizeTo = (width: number, height: number) =>
    canvasStore.getState().applyNodeChanges([{ type: "dimensions", id: "g", dimensions: { width, height }, resizing: true, setAttributes: true }]);
  const steps = () => canvasStore.getState().pastStates.length;

  it.each([
    ["several drag steps make one undo step", [[320, 210], [360, 240], [400, 260]], 1],
    ["a resize that ends at its starting size makes none", [[400, 260], [300, 200]], 0],
  ])("%s", (_case, sizes, recorded) => {
    load();
    const { result } = renderHook(() => useResizeEdit());
    act(() => {
      result.current.onResizeStart();
      for (const [width, height] of sizes) resizeTo(width!, height!);
      result.current.onResizeEnd();
    });
    expect(steps()).toBe(recorded);
    expect(canvasStore.getState().isTracking).toBe(true);
    canvasStore.getState().undo();
    expect(groupNode()).toMatchObject({ width: 300, height: 200 });
  });

  it("ends the edit when the group goes away in the middle of a resize", () => {
    load();
    const { result, unmount } = renderHook(() => useResizeEdit());
    act(() => {
      result.current.onResizeStart();
      resizeTo(400, 260);
    });
    unmount();
    expect(canvasStore.getState().isTracking).toBe(true);
    expect(steps()).toBe(1);
  });
});
