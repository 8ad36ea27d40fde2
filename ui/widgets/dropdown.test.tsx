// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useDropdown, shouldDropUp } from "./dropdown";
import type { Edges, PopupArea } from "./popupSide";

describe("shouldDropUp", () => {
  it.each<[string, Parameters<typeof shouldDropUp>[0], number, boolean]>([
    ["down by default", {}, 790, false],
    ["always up when asked", { direction: "up" }, 10, true],
    ["automatic: a trigger 100 px above the bottom with no estimate opens upwards", { direction: "auto" }, 700, true],
    ["automatic: room below stays down", { direction: "auto" }, 400, false],
    ["automatic: the estimate for 0 items decides", { direction: "auto", estimateMenuHeight: () => 80, autoMaxHeight: 500 }, 700, false],
    ["automatic: the maximum height counts without an estimate", { direction: "auto", autoMaxHeight: 95 }, 700, true],
  ])("%s", (_name, options, triggerBottom, expected) => {
    expect(shouldDropUp(options, triggerBottom, 800)).toBe(expected);
  });
});

function SortMenu() {
  const menu = useDropdown({ direction: "auto" });
  return (
    <div>
      <button ref={menu.triggerRef} onClick={menu.toggle}>
        排序
      </button>
      {menu.open && (
        <div ref={menu.menuRef} data-testid="menu" data-drop-up={String(menu.dropUp)}>
          <span>最近更新</span>
        </div>
      )}
      <p>outside</p>
    </div>
  );
}

describe("useDropdown", () => {
  beforeEach(() => {
    Object.defineProperty(window, "innerHeight", { value: 800, configurable: true });
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ bottom: 700 } as DOMRect);
  });
  afterEach(() => vi.restoreAllMocks());

  it("opens upwards near the bottom and closes on an outside press or Escape", () => {
    render(<SortMenu />);
    fireEvent.click(screen.getByText("排序"));
    expect(screen.getByTestId("menu").dataset.dropUp).toBe("true");

    fireEvent.pointerDown(screen.getByText("最近更新"));
    expect(screen.queryByTestId("menu")).not.toBeNull();
    fireEvent.pointerDown(screen.getByText("outside"));
    expect(screen.queryByTestId("menu")).toBeNull();

    fireEvent.click(screen.getByText("排序"));
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    expect(screen.queryByTestId("menu")).toBeNull();
  });
});

describe("useDropdown with an area", () => {
  const rect = ({ left, top, right, bottom }: Edges) => ({ left, top, right, bottom, width: right - left, height: bottom - top }) as DOMRect;
  const box = (left: number, top: number, right: number, bottom: number): Edges => ({ left, top, right, bottom });

  function AreaMenu({ area }: { area: PopupArea }) {
    const menu = useDropdown({ direction: "auto", area });
    return (
      <div>
        <button ref={menu.triggerRef} onClick={menu.toggle}>
          模型
        </button>
        {menu.open && <div ref={menu.menuRef} data-testid="menu" data-drop-up={String(menu.dropUp)} data-cut-to={menu.menuMaxHeight} />}
      </div>
    );
  }

  // The trigger at 290-314 and its drawn menu, 240 high, across x 741-1022: the estimate (300 px)
  // fits below in the 800 px window.
  beforeEach(() => {
    Object.defineProperty(window, "innerHeight", { value: 800, configurable: true });
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return rect(this.dataset.testid === "menu" ? box(741, 320, 1022, 560) : box(741, 290, 840, 314));
    });
  });
  afterEach(() => vi.restoreAllMocks());

  it.each<[string, number, Edges[], string, string | undefined]>([
    ["a box drawn over the area under the menu turns it above", 40, [box(900, 500, 1100, 650)], "true", undefined],
    ["that box right of the menu leaves it below", 40, [box(1030, 500, 1230, 650)], "false", undefined],
    ["without the room above either, it stays below, cut to end 6 px before the box", 200, [box(900, 500, 1100, 650)], "false", "174"],
  ])("%s", (_case, top, covers, dropUp, cutTo) => {
    render(<AreaMenu area={() => ({ top, bottom: 800, covers })} />);
    fireEvent.click(screen.getByText("模型"));
    const { dataset } = screen.getByTestId("menu");
    expect([dataset.dropUp, dataset.cutTo]).toEqual([dropUp, cutTo]);
  });
});
