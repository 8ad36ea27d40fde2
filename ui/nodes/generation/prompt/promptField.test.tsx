// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { EditorView } from "@codemirror/view";
import { cursorCharLeft, deleteCharBackward } from "@codemirror/commands";
import { useState } from "react";
import { PromptField, type PromptFieldProps } from "./components/PromptField";
import type { ReferenceItem } from "./model/references";

const item = (id: string, label: string, type: ReferenceItem["type"] = "image", title = ""): ReferenceItem => ({ id, label, type, title });
const twelveImages = Array.from({ length: 12 }, (_, i) => item(`n${i + 1}`, `图片${i + 1}`));

type Extra = Partial<PromptFieldProps>;

function Host({ initial = "", onValue, ...extra }: Extra & { initial?: string; onValue?: (value: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <PromptField
      items={twelveImages}
      {...extra}
      value={value}
      onChange={(next) => {
        setValue(next);
        onValue?.(next);
      }}
    />
  );
}

function editor(): EditorView {
  const content = document.querySelector<HTMLElement>(".cm-content")!;
  return EditorView.findFromDOM(content)!;
}

/** Types at the caret as the user would. */
function type(text: string) {
  const view = editor();
  act(() => {
    const at = view.state.selection.main.head;
    view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: "input.type" });
  });
}

function key(name: string, init: KeyboardEventInit = {}) {
  act(() => {
    editor().contentDOM.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true, ...init }));
  });
}

const tokens = () => [...document.querySelectorAll(".prompt-token")].map((token) => token.textContent);
const options = () => screen.queryAllByRole("option").map((option) => option.textContent);

afterEach(() => cleanup());

describe("the prompt field", () => {
  it("shows @图片12 as one token for the twelfth image", () => {
    render(<Host initial="看 @图片12 和 @图片1x" />);
    expect(tokens()).toEqual(["@图片12", "@图片1"]);
  });

  it("deletes and steps over a token whole", () => {
    const onValue = vi.fn();
    render(<Host initial="a@图片12" onValue={onValue} />);
    const view = editor();
    act(() => view.dispatch({ selection: { anchor: view.state.doc.length } }));
    act(() => void cursorCharLeft(view));
    expect(view.state.selection.main.head).toBe(1);
    act(() => view.dispatch({ selection: { anchor: view.state.doc.length } }));
    act(() => void deleteCharBackward(view));
    expect(onValue).toHaveBeenLastCalledWith("a");
  });

  it("rebuilds from a value the host sets and emits nothing for it", () => {
    const onValue = vi.fn();
    const { rerender } = render(<PromptField items={twelveImages} value="a" onChange={onValue} />);
    rerender(<PromptField items={twelveImages} value="@图片2 b" onChange={onValue} />);
    expect(editor().state.doc.toString()).toBe("@图片2 b");
    expect(tokens()).toEqual(["@图片2"]);
    expect(onValue).not.toHaveBeenCalled();
  });

  it("turns text into tokens when the items change", () => {
    const { rerender } = render(<PromptField items={[]} value="@视频1 go" onChange={() => {}} />);
    expect(tokens()).toEqual([]);
    rerender(<PromptField items={[item("v", "视频1", "video")]} value="@视频1 go" onChange={() => {}} />);
    expect(tokens()).toEqual(["@视频1"]);
  });

  it("lists candidates while a mention is typed and inserts the picked token with one space", () => {
    const onValue = vi.fn();
    render(<Host onValue={onValue} />);
    type("画 @图片1");
    expect(screen.getByRole("listbox", { name: "引用节点" })).toBeTruthy();
    expect(options()).toEqual(["@图片1", "@图片10", "@图片11", "@图片12"]);
    key("ArrowUp");
    expect(screen.getAllByRole("option")[3]!.getAttribute("aria-selected")).toBe("true");
    key("Enter");
    expect(onValue).toHaveBeenLastCalledWith("画 @图片12 ");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(editor().state.selection.main.head).toBe("画 @图片12 ".length);
  });

  it("closes the list on a blank after the trigger and shows none when nothing matches", () => {
    render(<Host />);
    type("@图片");
    expect(options()).toHaveLength(12);
    type(" 1");
    expect(screen.queryByRole("listbox")).toBeNull();
    type(" @音频");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("closes the list with Escape and keeps the text", () => {
    render(<Host />);
    type("@");
    key("Escape");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(editor().state.doc.toString()).toBe("@");
  });

  it.each([
    ["opens above the field where the minimap drawn over the canvas below it lies across the list", 1065, "mention-list--up"],
    ["stays below where the minimap lies right of the list", 1130, "mention-list--down"],
  ])("%s", (_case, minimapLeft, side) => {
    // A field at 480-520 on a canvas from 40 to 800, its list 113 high reaching from x 741 to 1120.
    const boxes: [string, DOMRect][] = [
      [".mention-list", { left: 741, top: 524, right: 1120, bottom: 637, width: 379, height: 113 } as DOMRect],
      [".prompt-field", { left: 741, top: 480, right: 1270, bottom: 520, width: 529, height: 40 } as DOMRect],
    ];
    const measured = vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      return boxes.find(([css]) => this.matches(css))?.[1] ?? ({ left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0 } as DOMRect);
    });
    try {
      const minimap = { left: minimapLeft, top: 579, right: minimapLeft + 200, bottom: 729 };
      render(<Host popupArea={() => ({ top: 40, bottom: 800, covers: [minimap] })} />);
      type("@");
      expect(screen.getByRole("listbox").classList.contains(side)).toBe(true);
    } finally {
      measured.mockRestore();
    }
  });

  it.each([
    ["newline mode", "newline", {}, "a\n", 0],
    ["submit mode", "submit", {}, "a", 1],
    ["submit mode with Shift", "submit", { shiftKey: true }, "a\n", 0],
  ] as const)("Enter in %s", (_case, enterMode, init, text, submits) => {
    const onSubmit = vi.fn();
    render(<Host enterMode={enterMode} onSubmit={onSubmit} />);
    type("a");
    key("Enter", init);
    expect(editor().state.doc.toString()).toBe(text);
    expect(onSubmit).toHaveBeenCalledTimes(submits);
  });

  it("asks for '#' items once per '#' episode", () => {
    const hashItems = vi.fn(() => [item("t", "文本1", "text", "大纲")]);
    render(<Host hashItems={hashItems} />);
    type("#");
    type("大");
    expect(options()).toEqual(["#文本1大纲"]);
    key("Tab");
    expect(tokens()).toEqual(["#文本1"]);
    // Picking focuses the field; happy-dom would then report selections while the editor writes them.
    act(() => editor().contentDOM.blur());
    type("和 #");
    expect(hashItems).toHaveBeenCalledTimes(1);
    act(() => editor().dispatch({ changes: { from: 0, to: editor().state.doc.length, insert: "" } }));
    type("#");
    expect(hashItems).toHaveBeenCalledTimes(2);
  });

  it("draws '#' tokens of a value that already holds them", () => {
    render(<Host initial="#文本1 x" hashItems={() => [item("t", "文本1", "text")]} />);
    expect(tokens()).toEqual(["#文本1"]);
  });

  it("reports token clicks and Alt-clicks to the host", () => {
    const onTokenClick = vi.fn();
    const onAltClick = vi.fn();
    render(<Host initial="@图片3 x" onTokenClick={onTokenClick} onAltClick={onAltClick} />);
    fireEvent.click(document.querySelector(".prompt-token")!, { altKey: true });
    expect(onTokenClick).toHaveBeenCalledWith(twelveImages[2]);
    expect(onAltClick).toHaveBeenCalledTimes(1);
  });

  it("is read-only while disabled", () => {
    const { rerender } = render(<PromptField items={[]} value="x" onChange={() => {}} disabled />);
    expect(editor().state.readOnly).toBe(true);
    rerender(<PromptField items={[]} value="x" onChange={() => {}} />);
    expect(editor().state.readOnly).toBe(false);
  });
});
