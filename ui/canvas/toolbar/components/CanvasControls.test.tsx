// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { getViewportForBounds, ReactFlowProvider } from "@xyflow/react";
import { getSettings, getUpstreamDisplay, setStoreValue } from "@/persistence";
import { pushEscapeHandler } from "@/widgets";
import { canvasStore } from "../../store/canvasStore";
import { reloadCanvasViewSettings } from "../../view/wiring/viewSettings";
import { CanvasControls } from "./CanvasControls";
import { FIT_ALL_OPTIONS } from "./ZoomPercentButton";

vi.mock("@/widgets", async (original) => ({ ...(await original<object>()), pushEscapeHandler: vi.fn() }));

const WF = "wf-1700000000000";

function renderControls() {
  render(
    <ReactFlowProvider>
      <CanvasControls />
    </ReactFlowProvider>,
  );
}

beforeEach(() => {
  setStoreValue("settings", {});
  setStoreValue("generation-tasks", []);
  reloadCanvasViewSettings();
  canvasStore.getState().loadDocument({ nodes: [], edges: [] }, WF);
});

afterEach(() => cleanup());

describe("CanvasControls", () => {
  it("shows the help with 29 rows and closes it on Escape or its close button", () => {
    let escape: (() => void) | undefined;
    vi.mocked(pushEscapeHandler).mockImplementation((handler) => {
      escape = () => handler(new KeyboardEvent("keydown", { key: "Escape" }));
      return () => (escape = undefined);
    });
    renderControls();
    fireEvent.click(screen.getByRole("button", { name: "快捷键速查" }));
    const help = screen.getByRole("dialog", { name: "快捷键速查" });
    expect(help.querySelectorAll("li")).toHaveLength(29);
    expect(help.querySelector("footer")!.textContent).toBe("Esc 关闭29 条快捷键");
    act(() => escape!());
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "快捷键速查" }));
    fireEvent.click(screen.getByRole("button", { name: "关闭快捷键速查" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("counts this workflow's active tasks in the dot", async () => {
    vi.useFakeTimers();
    renderControls();
    expect(screen.getByRole("status").title).toBe("无任务");
    act(() => {
      setStoreValue("generation-tasks", [
        { clientTaskId: "a", workflowId: WF, nodeId: "n", kind: "image", phase: "running" },
        { clientTaskId: "b", workflowId: WF, nodeId: "n", kind: "video", phase: "submitted" },
        { clientTaskId: "c", workflowId: WF, nodeId: "n", kind: "image", phase: "done" },
      ]);
    });
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(screen.getByRole("status").title).toBe("任务2个");
    vi.useRealTimers();
  });

  it("flips and stores each switch, the reference display for every reader", () => {
    renderControls();
    fireEvent.click(screen.getByRole("button", { name: "显示小地图" }));
    fireEvent.click(screen.getByRole("button", { name: "隐藏节点连线" }));
    fireEvent.click(screen.getByRole("button", { name: "关闭网格吸附" }));
    expect(screen.getByRole("button", { name: "隐藏小地图" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "显示节点连线" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "开启网格吸附" })).toBeTruthy();
    expect(getSettings().canvas).toMatchObject({ showMinimap: true, hideEdges: true, snapEnabled: false });

    const toggle = screen.getByRole("button", { name: "切换素材显示方式" });
    expect(toggle.title).toBe("切换为文字列表");
    fireEvent.click(toggle);
    expect(getUpstreamDisplay()).toBe("chip");
    expect(toggle.title).toBe("切换为缩略图");
  });
});

describe("the zoom button's fit", () => {
  it.each([
    ["wide", { x: 0, y: 0, width: 7000, height: 400 }, 1280 / (7000 * 1.3)],
    ["tall", { x: -500, y: 200, width: 300, height: 2000 }, 800 / (2000 * 1.3)],
  ])("leaves the %s nodes 0.3 of their size as room", (_shape, bounds, zoom) => {
    const fitted = getViewportForBounds(bounds, 1280, 800, 0.1, 8, FIT_ALL_OPTIONS.padding);
    expect(fitted.zoom).toBeCloseTo(zoom, 3);
  });
});
