// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { InlineLabelEditor } from "./InlineLabelEditor";

afterEach(cleanup);

function openEditor(label = "Image") {
  const onCommit = vi.fn();
  const view = render(<InlineLabelEditor label={label} onCommit={onCommit} />);
  fireEvent.doubleClick(view.getByText(label));
  const field = view.getByLabelText("节点名称") as HTMLInputElement;
  return { ...view, field, onCommit };
}

describe("the label editor of a node", () => {
  it("commits an open draft when the node goes away (hidden or scrolled out of the rendered area)", () => {
    const { field, unmount, onCommit } = openEditor();
    fireEvent.change(field, { target: { value: "  封面图 " } });
    unmount();
    expect(onCommit.mock.calls).toEqual([["封面图"]]);
  });

  it.each([
    ["Enter", "Enter", "新名字", [["新名字"]]],
    ["a blur", "blur", "新名字", [["新名字"]]],
    ["Escape", "Escape", "新名字", []],
    ["Enter on a blank draft", "Enter", "   ", []],
    ["Enter on the same label", "Enter", "Image", []],
  ])("%s", (_what, how, text, calls) => {
    const { field, unmount, onCommit } = openEditor();
    fireEvent.change(field, { target: { value: text } });
    act(() => {
      if (how === "blur") fireEvent.blur(field);
      else fireEvent.keyDown(field, { key: how });
    });
    // Closed already: going away afterwards commits nothing more.
    unmount();
    expect(onCommit.mock.calls).toEqual(calls);
  });
});
