// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { canvasStore } from "@/canvas";
import { node } from "@/canvas/testSupport";
import { comparePair } from "../store/comparePair";
import { CompareHost } from "./CompareView";
import { FullscreenPreview } from "./FullscreenPreview";

afterEach(() => {
  cleanup();
  comparePair.setState({ pair: null });
});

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
