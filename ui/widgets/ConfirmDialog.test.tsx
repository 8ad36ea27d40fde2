// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { ConfirmDialog } from "./ConfirmDialog";
import { pushEscapeHandler } from "./keyboard";

function pressEscape(target: EventTarget = document.body) {
  act(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
  });
}

function Harness({ onCancel = () => {} }: { onCancel?: () => void }) {
  const [open, setOpen] = useState(true);
  return (
    <ConfirmDialog
      open={open}
      title="删除项目"
      message="确定删除「A」？"
      confirmText="删除"
      danger
      onConfirm={() => setOpen(false)}
      onCancel={() => {
        onCancel();
        setOpen(false);
      }}
    />
  );
}

describe("ConfirmDialog", () => {
  it("shows cancel first with the default texts", () => {
    render(<ConfirmDialog open title="t" message="m" onConfirm={() => {}} onCancel={() => {}} />);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["取消", "确认"]);
    expect(screen.getByRole("dialog").getAttribute("aria-modal")).toBe("true");
  });

  it("cancels on Escape once; a second Escape does nothing more", () => {
    const onCancel = vi.fn();
    render(<Harness onCancel={onCancel} />);
    pressEscape();
    expect(screen.queryByRole("dialog")).toBeNull();
    pressEscape();
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["its cancel button, focused on opening", () => document.activeElement!],
    ["its confirm button", () => screen.getByText("删除")],
    ["its message", () => screen.getByText("确定删除「A」？")],
  ])("cancels on Escape coming from %s", (_name, target) => {
    const onCancel = vi.fn();
    render(<Harness onCancel={onCancel} />);
    expect(document.activeElement?.textContent).toBe("取消");
    pressEscape(target());
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("lets a menu opened above it take the first Escape", () => {
    const onCancel = vi.fn();
    render(<Harness onCancel={onCancel} />);
    const closeMenu = vi.fn();
    let removeMenu = () => {};
    act(() => {
      removeMenu = pushEscapeHandler(() => {
        closeMenu();
        removeMenu();
      });
    });
    pressEscape();
    expect(closeMenu).toHaveBeenCalledTimes(1);
    expect(onCancel).not.toHaveBeenCalled();
    pressEscape();
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("ignores Escape coming from inside a list box", () => {
    const onCancel = vi.fn();
    render(
      <>
        <Harness onCancel={onCancel} />
        <ul role="listbox">
          <li data-testid="option">a</li>
        </ul>
      </>,
    );
    pressEscape(screen.getByTestId("option"));
    expect(onCancel).not.toHaveBeenCalled();
  });

  it("cancels on a click on the backdrop but not on the card", () => {
    const onCancel = vi.fn();
    render(<Harness onCancel={onCancel} />);
    fireEvent.click(screen.getByText("确定删除「A」？"));
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("dialog").parentElement!);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});
