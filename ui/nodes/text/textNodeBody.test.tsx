// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore, draftedFieldsOf, type NodeBodyProps } from "@/canvas";
import { node } from "@/canvas/testSupport";
import { DRAFT_DELAY_MS, DRAFT_MAX_WAIT_MS } from "@/widgets";
import { TextNodeBody } from "./components/TextNodeBody";

let detail = false;
vi.mock("../detail", async (original) => ({ ...(await original<object>()), useNodeDetail: () => detail }));

/** Lets any point name the character at `offset` of the text node, as the engine's caret lookup (which the test page lacks) would. */
function caretLookupAt(node: Node, offset: number): () => void {
  Object.defineProperty(document, "caretPositionFromPoint", { value: () => ({ offsetNode: node, offset }), configurable: true });
  return () => void Reflect.deleteProperty(document, "caretPositionFromPoint");
}

let undoCaretLookup = () => {};

afterEach(() => {
  cleanup();
  detail = false;
  undoCaretLookup();
  vi.restoreAllMocks();
});

const contentOf = (id: string) => canvasStore.getState().nodes.find((n) => n.id === id)?.data.content;

function drawTextNode(content: string, load = true) {
  if (load) canvasStore.getState().loadDocument({ nodes: [node("t", "text", { kind: "text", content })], edges: [] }, "wf-1700000000000");
  const props = { id: "t", type: "text", data: canvasStore.getState().nodes[0]!.data, selected: false } as unknown as NodeBodyProps;
  const view = render(
    <ReactFlowProvider>
      <TextNodeBody {...props} />
    </ReactFlowProvider>,
  );
  const editor = () => view.container.querySelector("textarea");
  const type = (text: string) => {
    editor()!.value = text;
    fireEvent.input(editor()!);
    fireEvent.change(editor()!);
  };
  const openEditor = () => fireEvent.doubleClick(view.container.querySelector(".text-node__content")!);
  return { view, editor, type, openEditor };
}

describe("the text node's editor", () => {
  it("keeps a draft typed in it when the node stops being drawn", () => {
    const drawn = drawTextNode("旧的");
    drawn.openEditor();
    expect(drawn.editor()?.value).toBe("旧的");
    drawn.type("新打的字");
    drawn.view.unmount();
    expect(contentOf("t")).toBe("新打的字");
  });

  it("writes nothing when it goes away holding the text it opened with", () => {
    const drawn = drawTextNode("旧的");
    drawn.openEditor();
    const steps = canvasStore.getState().pastStates.length;
    drawn.view.unmount();
    expect(contentOf("t")).toBe("旧的");
    expect(canvasStore.getState().pastStates.length).toBe(steps);
  });

  it("commits once on Escape and not again when the node goes away", () => {
    const drawn = drawTextNode("a");
    drawn.openEditor();
    drawn.type("b");
    fireEvent.keyDown(drawn.editor()!, { key: "Escape" });
    expect(drawn.editor()).toBeNull();
    expect(contentOf("t")).toBe("b");
    const steps = canvasStore.getState().pastStates.length;
    drawn.view.unmount();
    expect(canvasStore.getState().pastStates.length).toBe(steps);
  });

  it.each([
    ["its text", ".text-node__content", "textarea", "content"],
    ["its title", ".node-title", "input", "label"],
  ])("holds the node's %s from opening to closing, for other writers to leave alone", (_what, target, field, key) => {
    const drawn = drawTextNode("旧的");
    const held = () => draftedFieldsOf(canvasStore.getState(), "t");
    fireEvent.doubleClick(drawn.view.container.querySelector(target)!);
    expect(held()).toEqual([key]);
    fireEvent.keyDown(drawn.view.container.querySelector(field)!, { key: key === "label" ? "Enter" : "Escape" });
    expect(held()).toEqual([]);
  });

  describe("while it stays open", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());
    const steps = () => canvasStore.getState().pastStates.length;

    it("puts the text typed into the node, unrecorded, and the whole session is one undo step", () => {
      const drawn = drawTextNode("旧的");
      drawn.openEditor();
      // Typing without a pause longer than the delay: the text lands by the longest wait.
      for (let typed = 1; typed * 500 <= DRAFT_MAX_WAIT_MS; typed++) {
        drawn.type("旧的" + "字".repeat(typed));
        act(() => vi.advanceTimersByTime(500));
      }
      expect(contentOf("t")).toBe("旧的字字字字");
      drawn.type("旧的字字字字，再打几个");
      act(() => vi.advanceTimersByTime(DRAFT_DELAY_MS));
      expect(contentOf("t")).toBe("旧的字字字字，再打几个");
      expect(steps()).toBe(0);

      drawn.type("旧的字字字字，再打几个。完");
      fireEvent.keyDown(drawn.editor()!, { key: "Escape" });
      expect(contentOf("t")).toBe("旧的字字字字，再打几个。完");
      expect(steps()).toBe(1);
      canvasStore.getState().undo();
      expect(contentOf("t")).toBe("旧的");
    });

    it("records nothing for a text typed and taken back, and the node holds the text again", () => {
      const drawn = drawTextNode("旧的");
      drawn.openEditor();
      drawn.type("旧的草稿");
      act(() => vi.advanceTimersByTime(DRAFT_DELAY_MS));
      expect(contentOf("t")).toBe("旧的草稿");
      drawn.type("旧的");
      drawn.view.unmount();
      expect(contentOf("t")).toBe("旧的");
      expect(steps()).toBe(0);
    });
  });
});

it("a text node's list opens where it was scrolled to when the node is drawn anew", () => {
  detail = true;
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(169);
  const content = Array.from({ length: 400 }, (_, n) => `第 ${n} 段：雨夜，街道空无一人。`).join("\n\n");
  const first = drawTextNode(content);
  const list = () => first.view.container.querySelector<HTMLElement>(".text-node__scroll")!;
  list().scrollTop = 3000;
  fireEvent.scroll(list());
  first.view.unmount();

  const again = drawTextNode(content, false);
  expect(again.view.container.querySelector<HTMLElement>(".text-node__scroll")!.scrollTop).toBe(3000);
  vi.restoreAllMocks();
});

describe("a double-click on an inline text", () => {
  it.each([
    ["old Mac line ends", "First.\r\rSecond one,\rover two lines.\r\rThird."],
    ["CRLF line ends", "First.\r\n\r\nSecond one,\r\nover two lines.\r\n\r\nThird."],
  ])("opens the editor at the clicked character of a paragraph over two lines: %s", (_name, content) => {
    detail = true;
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(169);
    const drawn = drawTextNode(content);
    const paragraph = drawn.view.container.querySelector('[data-block="1"] p')!;
    const line = paragraph.firstChild!;
    undoCaretLookup = caretLookupAt(line, line.nodeValue!.indexOf("over"));
    fireEvent.doubleClick(paragraph, { clientX: 50, clientY: 50 });
    // Counted as the area holds the text, every line end one line feed.
    expect(drawn.editor()!.selectionStart).toBe(content.replace(/\r\n?/g, "\n").indexOf("over"));
  });
});
