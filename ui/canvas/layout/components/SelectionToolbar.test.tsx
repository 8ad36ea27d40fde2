// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ReactFlow, ReactFlowProvider, useReactFlowStoreApi, type ReactFlowStoreApi } from "@xyflow/react";
import { canvasStore } from "../../store/canvasStore";
import { canvasViewSettings } from "../../view/wiring/viewSettings";
import { box } from "../testSupport";
import { SelectionToolbar } from "./SelectionToolbar";

afterEach(() => {
  cleanup();
  canvasViewSettings.setState({ showSelectionUi: true });
});

let flowStores: ReactFlowStoreApi | null = null;
function GrabFlowStores() {
  flowStores = useReactFlowStoreApi();
  return null;
}

function renderInCanvas() {
  render(
    <ReactFlowProvider>
      <div style={{ width: 800, height: 600 }}>
        <ReactFlow nodes={[]} edges={[]}>
          <SelectionToolbar />
          <GrabFlowStores />
        </ReactFlow>
      </div>
    </ReactFlowProvider>,
  );
}

describe("the selection toolbar in the canvas", () => {
  beforeEach(() => {
    canvasStore.getState().loadDocument({ nodes: [box("a", 0, 0), box("b", 300, 0)], edges: [] }, "wf");
  });

  it("follows the selection UI setting", () => {
    renderInCanvas();
    expect(screen.getByRole("toolbar")).toBeTruthy();
    act(() => canvasViewSettings.setState({ showSelectionUi: false }));
    expect(screen.queryByRole("toolbar")).toBeNull();
  });

  it("steps aside while a selection box is drawn", () => {
    renderInCanvas();
    act(() => flowStores!.optionsStore.setState({ userSelectionActive: true }));
    expect(screen.queryByRole("toolbar")).toBeNull();
    act(() => flowStores!.optionsStore.setState({ userSelectionActive: false }));
    expect(screen.getByRole("toolbar")).toBeTruthy();
  });

  it("groups the selected nodes of the page's canvas", () => {
    renderInCanvas();
    fireEvent.click(screen.getByTitle("分组选中节点"));
    expect(canvasStore.getState().nodes.map((n) => n.type)).toEqual(["group", "image", "image"]);
    // The members are no longer selected: nothing is left to stand over.
    expect(screen.queryByRole("toolbar")).toBeNull();
  });
});
