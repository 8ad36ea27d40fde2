// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { canvasStore } from "@/canvas";
import { node } from "@/canvas/testSupport";
import { comparePair } from "../store/comparePair";
import { CompareHost } from "./CompareView";
import { FullscreenPreview } from "./FullscreenPreview";

let undoCaretLookup = () => {};

afterEach(() => {
  cleanup();
  comparePair.setState({ pair: null });
  undoCaretLookup();
});

/** Lets any point name the character at `offset` of the text node, as the engine's caret lookup (which the test page lacks) would. */
function caretLookupAt(node: Node, offset: number): () => void {
  Object.defineProperty(document, "caretPositionFromPoint", { value: () => ({ offsetNode: node, offset }), configurable: true });
  return () => void Reflect.deleteProperty(document, "caretPositionFromPoint");
}

const editor = () => document.querySelector<HTMLTextAreaElement>("textarea.reading-body__editor");
function type(text: string) {
  editor()!.value = text;
  fireEvent.input(editor()!);
  fireEvent.change(editor()!);
}

describe("the preview's editor", () => {
  function preview() {
    const onSave = vi.fn(async () => {});
    const edit = () => ({ draft: () => {}, close: onSave, abandon: () => {} });
    const view = render(
      <FullscreenPreview content="旧的" script={null} path={null} load={async () => null} edit={edit} onClose={() => {}} startInReadingMode={false} />,
    );
    fireEvent.doubleClick(document.querySelector(".reading-body")!);
    expect(editor()?.value).toBe("旧的");
    return { view, onSave };
  }

  it("saves a draft when the preview goes away with it open", () => {
    const { view, onSave } = preview();
    type("草稿");
    view.unmount();
    expect(onSave.mock.calls).toEqual([["草稿"]]);
  });

  it("saves once when the editor closes, and not again when the preview goes", () => {
    const { view, onSave } = preview();
    type("草稿");
    fireEvent.keyDown(editor()!, { key: "Escape" });
    expect(editor()).toBeNull();
    view.unmount();
    expect(onSave.mock.calls).toEqual([["草稿"]]);
  });

  it("ends its session with the text it opened with when it goes away unchanged (which stores nothing)", () => {
    const { view, onSave } = preview();
    view.unmount();
    expect(onSave.mock.calls).toEqual([["旧的"]]);
  });
});

it("the compare view keeps a pane's draft when it hides because the other node was deleted", () => {
  canvasStore.getState().loadDocument({ nodes: [node("a", "text", { content: "左" }), node("b", "text", { content: "右" })], edges: [] }, "wf-1700000000000");
  comparePair.setState({ pair: ["a", "b"] });
  render(<CompareHost />);
  fireEvent.doubleClick(document.querySelectorAll(".reading-body")[0]!);
  type("左边改过");
  act(() => canvasStore.getState().removeNodes(["b"]));
  expect(document.querySelector('[aria-label="文本对比"]')).toBeNull();
  expect(canvasStore.getState().nodes.find((n) => n.id === "a")?.data.content).toBe("左边改过");
});

describe("a double-click on an inline text opens the editor at the clicked character", () => {
  const CONTENT = "First.\n\nSecond one, **in the rain**,\nover two lines.\n\nThird.";
  const drawn = {
    preview: () =>
      render(
        <FullscreenPreview content={CONTENT} script={null} path={null} load={async () => null} edit={() => ({ draft: () => {}, close: async () => {}, abandon: () => {} })} onClose={() => {}} startInReadingMode={false} />,
      ),
    compare: () => {
      canvasStore.getState().loadDocument({ nodes: [node("a", "text", { content: "左" }), node("b", "text", { content: CONTENT })], edges: [] }, "wf-1700000000000");
      comparePair.setState({ pair: ["a", "b"] });
      return render(<CompareHost />);
    },
  };

  it.each(Object.keys(drawn) as (keyof typeof drawn)[])("in the %s", (view) => {
    drawn[view]();
    const paragraph = [...document.querySelectorAll(".reading-body p")].find((p) => p.textContent!.startsWith("Second"))!;
    const line = [...paragraph.childNodes].at(-1)!;
    undoCaretLookup = caretLookupAt(line, line.nodeValue!.indexOf("two"));
    fireEvent.doubleClick(line.parentElement!, { clientX: 50, clientY: 50 });
    expect(editor()!.selectionStart).toBe(CONTENT.indexOf("two"));
  });
});
