// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { EditorView } from "@codemirror/view";
import { canvasStore } from "@/canvas";
import { titleBarCentre } from "@/canvas/view/titleBarCentre";
import { node } from "@/canvas/testSupport";
import { createKeyDispatcher } from "@/widgets";
import { forgetReadingPrefs } from "../../preview/wiring/readingPrefs";
import { NodePromptEditor } from "./components/NodePromptEditor";
import { usePromptDraft } from "./components/usePromptDraft";

function Panel() {
  const draft = usePromptDraft("n");
  return <NodePromptEditor nodeId="n" draft={draft} />;
}

function show(prompt: string, extra: Record<string, unknown> = {}) {
  canvasStore.getState().loadDocument({ nodes: [node("n", "image", { prompt, ...extra })], edges: [] }, "wf");
  return render(
    <ReactFlowProvider>
      <Panel />
    </ReactFlowProvider>,
  );
}

const content = () => document.querySelector<HTMLElement>(".cm-content")!;
const storedPrompt = () => canvasStore.getState().nodes[0]!.data.prompt;
const area = () => screen.getByRole("textbox", { name: "全屏编辑提示词" }) as HTMLTextAreaElement;

/** happy-dom's wheel events drop the modifier keys they are given. */
function ctrlWheel(target: Element, deltaY: number) {
  const event = new WheelEvent("wheel", { deltaY, bubbles: true, cancelable: true });
  Object.defineProperty(event, "ctrlKey", { value: true });
  act(() => void target.dispatchEvent(event));
}

let keys: ReturnType<typeof createKeyDispatcher>;
beforeEach(() => {
  localStorage.clear();
  forgetReadingPrefs();
});
afterEach(() => cleanup());

describe("the full-window prompt editor", () => {
  it("opens on Alt+click with the prompt, caret at the end, and the title bar's alignment", () => {
    show("一只猫");
    fireEvent.click(content(), { altKey: true });
    expect(area().value).toBe("一只猫");
    expect(document.activeElement).toBe(area());
    expect(area().selectionStart).toBe(3);
    expect(titleBarCentre.getState().content).not.toBeNull();
    expect(screen.getByText("Esc 保存并关闭 · Ctrl+Enter 保存并关闭 · Ctrl+滚轮 调整字号(15px)")).toBeTruthy();
  });

  it.each([
    ["Ctrl+Enter", () => fireEvent.keyDown(area(), { key: "Enter", ctrlKey: true })],
    ["Escape", () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })))],
  ])("%s closes it and stores the text", (_case, close) => {
    keys = createKeyDispatcher();
    const onKey = (event: KeyboardEvent) => keys.handleKeyDown(event);
    window.addEventListener("keydown", onKey);
    show("猫");
    fireEvent.click(content(), { altKey: true });
    fireEvent.change(area(), { target: { value: "两只猫" } });
    close();
    window.removeEventListener("keydown", onKey);
    expect(screen.queryByRole("dialog", { name: "全屏编辑提示词" })).toBeNull();
    expect(storedPrompt()).toBe("两只猫");
    expect(titleBarCentre.getState().content).toBeNull();
  });

  it("keeps the text typed in it when the panel goes away with it open", () => {
    const panel = show("猫");
    fireEvent.click(content(), { altKey: true });
    fireEvent.change(area(), { target: { value: "三只猫" } });
    panel.unmount();
    expect(storedPrompt()).toBe("三只猫");
  });

  it("sizes its text with Ctrl+wheel within the reading size's bounds", () => {
    show("猫");
    fireEvent.click(content(), { altKey: true });
    const view = screen.getByRole("dialog", { name: "全屏编辑提示词" });
    ctrlWheel(view, -100);
    expect(area().style.fontSize).toBe("17px");
    for (let i = 0; i < 40; i++) ctrlWheel(view, 100);
    expect(area().style.fontSize).toBe("4px");
  });
});

describe("the panel's prompt", () => {
  it("is stored when the field loses the focus", () => {
    show("");
    const editor = EditorView.findFromDOM(content())!;
    act(() => editor.dispatch({ changes: { from: 0, insert: "新的" }, userEvent: "input.type" }));
    expect(storedPrompt()).toBe("");
    fireEvent.blur(content());
    expect(storedPrompt()).toBe("新的");
  });

  it("is read-only while the node generates", () => {
    show("x", { generating: true });
    expect(content().getAttribute("contenteditable")).toBe("false");
  });
});
