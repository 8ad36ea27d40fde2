// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createExportState } from "../store/exportState";
import { EditorMissingNotice } from "./EditorMissingNotice";

afterEach(cleanup);

describe("the editor-missing notice", () => {
  it.each(["知道了", "取消"])("shows the message with its line breaks and closes with %s", (button) => {
    const state = createExportState();
    render(<EditorMissingNotice state={state} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => state.setState({ missingNotice: { title: "剪映没有安装", message: "第一行\n第二行" } }));
    const dialog = screen.getByRole("dialog");
    expect(dialog.textContent).toContain("剪映没有安装");
    const message = screen.getByText("第一行\n第二行", { normalizer: (text) => text });
    expect(getComputedStyle(message).whiteSpace).toBe("pre-wrap");
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(state.getState().missingNotice).toBeNull();
  });
});
