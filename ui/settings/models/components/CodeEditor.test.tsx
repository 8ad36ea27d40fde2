// @vitest-environment happy-dom
import { watchToasts } from "../../../test/toasts";
import type { CodeEditorProps } from "./codeEditorProps";

async function showEditor(props: Partial<CodeEditorProps> = {}) {
  const testing = await import("@testing-library/react");
  const { CodeEditor } = await import("./CodeEditor");
  const onChange = vi.fn();
  const all: CodeEditorProps = { value: "", language: "code", label: "创建任务", onChange, ...props };
  const view = testing.render(<CodeEditor {...all} />);
  // The editing engine arrives in a chunk of its own; a busy machine may take a while.
  await view.findByText(all.language === "json" ? "JSON" : "JavaScript");
  return { testing, view, onChange, rerender: (next: Partial<CodeEditorProps>) => view.rerender(<CodeEditor {...all} {...next} />) };
}

const errorLine = (container: HTMLElement) => container.querySelector(".code-editor__errors")?.textContent ?? null;

afterEach(async () => (await import("@testing-library/react")).cleanup());

describe("the code editor", () => {
  it("names the lines of syntax errors under the editor, and takes a value changed from outside", async () => {
    const editor = await showEditor({ value: "({ a: 1 })" });
    expect(errorLine(editor.view.container)).toBeNull();
    editor.rerender({ value: "const a = 1;\n({})" });
    await editor.testing.waitFor(() => expect(errorLine(editor.view.container)).toBe("代码有语法错误：第 1 行"));
    expect(editor.view.container.querySelector(".cm-content")!.textContent).toContain("const a = 1;");
    expect(editor.onChange).not.toHaveBeenCalled();
  });

  it("names a syntax error whose parse a busy machine stretched past its budget, once the parse has finished", async () => {
    const editor = await showEditor({ value: "({ a: 1 })" });
    // Every reading of the clock during the change finds a second gone: no parse finishes in time.
    let now = Date.now();
    const clock = vi.spyOn(Date, "now").mockImplementation(() => (now += 1000));
    editor.rerender({ value: "const a = 1;\n({})" });
    clock.mockRestore();
    expect(errorLine(editor.view.container)).toBeNull();
    await editor.testing.waitFor(() => expect(errorLine(editor.view.container)).toBe("代码有语法错误：第 1 行"));
  });

  it("offers the run button only with a run callback, disabled while running", async () => {
    const onRun = vi.fn();
    const editor = await showEditor({ language: "json", value: "[]" });
    expect(editor.view.queryByTitle("校验")).toBeNull();
    editor.rerender({ onRun, running: true });
    const button = editor.view.getByTitle("校验中…") as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    editor.rerender({ onRun, running: false });
    editor.testing.fireEvent.click(editor.view.getByTitle("校验"));
    expect(onRun).toHaveBeenCalledTimes(1);
  });

  it("switches line wrapping and copies the whole text", async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const editor = await showEditor({ value: "({\n  request: {},\n})" });
    editor.testing.fireEvent.click(editor.view.getByTitle("开启自动换行"));
    expect(editor.view.container.querySelector(".cm-lineWrapping")).not.toBeNull();
    expect(editor.view.getByTitle("关闭自动换行")).toBeTruthy();

    // Drawn as the page's icon: a text glyph shows as a box where the fonts lack it.
    const copyButton = editor.view.getByTitle("复制代码");
    expect(copyButton.textContent).toBe("");
    expect(copyButton.querySelector("svg")).not.toBeNull();

    const toasts = watchToasts();
    await editor.testing.act(async () => editor.testing.fireEvent.click(copyButton));
    expect(writeText).toHaveBeenCalledWith("({\n  request: {},\n})");
    await editor.testing.waitFor(() => expect(toasts().map((t) => t.title)).toEqual(["已复制代码"]));
  });
});
