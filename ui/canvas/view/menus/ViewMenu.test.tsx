// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { ViewMenu } from "./ViewMenu";

/** The page lays nothing out here: a menu measures 160 px wide and 30 px per entry, 300 px wide once a wide section shows. */
function measureMenus() {
  return vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (!this.classList.contains("canvas-menu")) return new DOMRect(0, 0, 0, 0);
    const wide = this.querySelector(".wide-section") !== null;
    return new DOMRect(0, 0, wide ? 300 : 160, 30 * this.childElementCount);
  });
}

/** A menu whose entry opens a section below it, as the text node's 样式 does. */
function GrowingMenu({ x, y }: { x: number; y: number }) {
  const [open, setOpen] = useState(false);
  return (
    <ViewMenu id="growing" label="会长大的菜单" x={x} y={y}>
      <button type="button" onClick={() => setOpen(true)}>
        样式
      </button>
      {open && Array.from({ length: 10 }, (_, i) => <div key={i} className="wide-section" />)}
      <button type="button">删除</button>
    </ViewMenu>
  );
}

const shownAt = () => {
  const { left, top } = screen.getByRole("menu").style;
  return { left: parseFloat(left), top: parseFloat(top) };
};

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("a view menu", () => {
  it("opens at the pointer, moved to keep 10 px from the right and bottom edges", () => {
    measureMenus();
    render(<GrowingMenu x={innerWidth - 4} y={innerHeight - 20} />);
    expect(shownAt()).toEqual({ left: innerWidth - 10 - 160, top: innerHeight - 10 - 60 });
  });

  it("is placed again when it grows, so the grown menu stays inside the window", () => {
    measureMenus();
    render(<GrowingMenu x={innerWidth - 200} y={innerHeight - 200} />);
    expect(shownAt()).toEqual({ left: innerWidth - 200, top: innerHeight - 200 });
    act(() => void fireEvent.click(screen.getByText("样式")));
    expect(shownAt()).toEqual({ left: innerWidth - 10 - 300, top: innerHeight - 10 - 360 });
  });
});
