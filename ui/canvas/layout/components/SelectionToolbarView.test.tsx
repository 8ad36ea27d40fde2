// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { SelectionToolbarView, type SelectionToolbarViewProps } from "./SelectionToolbarView";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** The page lays nothing out here: the toolbar measures 120 x 30. */
function measureToolbar() {
  vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
    return this.getAttribute("role") === "toolbar" ? 120 : 0;
  });
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.getAttribute("role") === "toolbar" ? 30 : 0;
  });
}

function renderToolbar(overrides: Partial<SelectionToolbarViewProps> = {}) {
  const calls: string[] = [];
  render(
    <SelectionToolbarView
      frame={{ x: 100, y: 200, width: 300, height: 50 }}
      area={{ left: 0, top: 0, right: 800, bottom: 600 }}
      multiple
      lock={{ title: "锁定选中节点", label: "锁定" }}
      hide={{ title: "隐藏选中节点", label: "隐藏" }}
      onArrange={(arrangement) => calls.push(arrangement)}
      onGroup={() => calls.push("group")}
      onToggleLock={() => calls.push("lock")}
      onToggleHide={() => calls.push("hide")}
      {...overrides}
    />,
  );
  return calls;
}

const menu = () => screen.queryByRole("menu");

describe("the selection toolbar", () => {
  it("stands centred 12 px above the frame and offers layout, grouping, lock and hide", () => {
    measureToolbar();
    const calls = renderToolbar();
    const toolbar = screen.getByRole("toolbar");
    expect([toolbar.style.left, toolbar.style.top]).toEqual(["190px", "158px"]);
    expect(screen.getByTestId("selection-frame").style.width).toBe("300px");
    expect(toolbar.style.transform).toBe("");
    fireEvent.click(screen.getByTitle("分组选中节点"));
    fireEvent.click(screen.getByTitle("锁定选中节点"));
    fireEvent.click(screen.getByTitle("隐藏选中节点"));
    expect(calls).toEqual(["group", "lock", "hide"]);
  });

  it("stands whole inside the canvas below a frame at its top edge", () => {
    measureToolbar();
    renderToolbar({ frame: { x: -100, y: 10, width: 300, height: 50 } });
    const toolbar = screen.getByRole("toolbar");
    expect([toolbar.style.left, toolbar.style.top]).toEqual(["8px", "72px"]);
  });

  it("follows a drag from where the frame stood when it began, shifted by whole pixels", () => {
    measureToolbar();
    renderToolbar({ frame: { x: 130.4, y: 180, width: 300, height: 50 }, dragStart: { x: 100, y: 200, width: 300, height: 50 } });
    const frame = screen.getByTestId("selection-frame");
    const toolbar = screen.getByRole("toolbar");
    expect([frame.style.left, frame.style.top, frame.style.transform]).toEqual(["100px", "200px", "translate(30px, -20px)"]);
    expect([toolbar.style.left, toolbar.style.top]).toEqual(["190px", "158px"]);
    expect(toolbar.style.transform).toBe("translate(30px, -20px)");
    expect([frame, toolbar].every((element) => element.classList.contains("is-following-drag"))).toBe(true);
  });

  it("offers only the lock and hide toggles, without a frame, for a single selection", () => {
    renderToolbar({ multiple: false });
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["锁定", "隐藏"]);
    expect(screen.queryByTestId("selection-frame")).toBeNull();
  });

  it("runs an arrangement from the layout menu and closes it", () => {
    const calls = renderToolbar();
    fireEvent.click(screen.getByText("布局"));
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["宫格排列", "水平排列", "垂直排列"]);
    fireEvent.click(screen.getByText("水平排列"));
    expect(calls).toEqual(["horizontal"]);
    expect(menu()).toBeNull();
  });

  it.each([
    ["below the toolbar with room beneath it", 200, false],
    ["above the toolbar near the window's bottom", innerHeight - 40, true],
  ])("opens the layout menu %s", (_where, buttonBottom, up) => {
    renderToolbar();
    const button = screen.getByText("布局");
    button.getBoundingClientRect = () => new DOMRect(0, buttonBottom - 26, 40, 26);
    fireEvent.click(button);
    expect(menu()!.classList.contains("selection-toolbar__menu--up")).toBe(up);
  });

  it.each([
    ["the layout button again", () => fireEvent.click(screen.getByText("布局"))],
    ["a press outside", () => fireEvent.pointerDown(document.body)],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
  ])("closes the menu on %s", (_name, close) => {
    renderToolbar();
    fireEvent.click(screen.getByText("布局"));
    expect(menu()).not.toBeNull();
    close();
    expect(menu()).toBeNull();
  });
});
