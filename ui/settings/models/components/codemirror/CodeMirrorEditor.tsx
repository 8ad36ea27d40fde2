// The code editor itself: its bar (language, line wrap, copy, run), the editing view and the line
// naming the syntax errors. Loaded in a chunk of its own.

import { Annotation, Compartment, EditorState } from "@codemirror/state";
import { EditorView, placeholder as placeholderText } from "@codemirror/view";
import { useEffect, useRef, useState } from "react";
import { errorMessageOf, showToast, ToolIcon } from "@/widgets";
import { syntaxErrorLine } from "../../model/syntaxLines";
import { copyToClipboard } from "../../wiring/modelsAccess";
import type { CodeEditorProps } from "../codeEditorProps";
import { arrayItemLines } from "./analysis";
import { baseExtensions, languageOf, setHighlightedLines, syntaxErrors } from "./extensions";

/** Marks a change that came in as the value: it is not reported back as an edit. */
const fromOutside = Annotation.define<boolean>();

function sameLines(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((line, i) => line === b[i]);
}

export default function CodeMirrorEditor(props: CodeEditorProps) {
  const { value, language, label, placeholder = "", onChange, onRun, running = false, runLabel = "校验", highlightItems } = props;
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  // Changed after the view is made: the wrapping by its toggle, the placeholder with the model's type.
  const wrapping = useRef(new Compartment());
  const shownPlaceholder = useRef(new Compartment());
  const changed = useRef(onChange);
  changed.current = onChange;
  const [wrap, setWrap] = useState(false);
  const [errorLines, setErrorLines] = useState<number[]>([]);

  useEffect(() => {
    const reportErrors = (lines: number[]) => setErrorLines((shown) => (sameLines(shown, lines) ? shown : lines));
    const created = new EditorView({
      parent: host.current!,
      state: EditorState.create({
        doc: value,
        extensions: [
          syntaxErrors(reportErrors),
          ...baseExtensions(),
          languageOf(language),
          wrapping.current.of([]),
          shownPlaceholder.current.of(placeholderText(placeholder)),
          EditorView.updateListener.of((update) => {
            const edited = update.transactions.some((tr) => tr.docChanged && !tr.annotation(fromOutside));
            if (edited) changed.current(update.state.doc.toString());
          }),
        ],
      }),
    });
    created.contentDOM.setAttribute("aria-label", label);
    view.current = created;
    return () => {
      created.destroy();
      view.current = null;
    };
    // The view is made once; later values arrive through the effects below.
  }, [language]);

  useEffect(() => {
    const current = view.current;
    if (current && current.state.doc.toString() !== value) {
      current.dispatch({ changes: { from: 0, to: current.state.doc.length, insert: value }, annotations: fromOutside.of(true) });
    }
  }, [value]);

  useEffect(() => {
    view.current?.dispatch({ effects: wrapping.current.reconfigure(wrap ? EditorView.lineWrapping : []) });
  }, [wrap]);

  useEffect(() => {
    view.current?.dispatch({ effects: shownPlaceholder.current.reconfigure(placeholderText(placeholder)) });
  }, [placeholder]);

  useEffect(() => {
    const current = view.current;
    if (!current || language !== "json") return;
    const lines = arrayItemLines(current.state, highlightItems ?? []);
    const first = lines[0];
    current.dispatch({
      effects: [
        setHighlightedLines.of(lines),
        ...(first === undefined ? [] : [EditorView.scrollIntoView(current.state.doc.line(first).from, { y: "center" })]),
      ],
    });
  }, [highlightItems, language]);

  const copy = () =>
    copyToClipboard(view.current?.state.doc.toString() ?? value).then(
      () => showToast("success", "已复制代码"),
      (error: unknown) => showToast("error", `复制失败：${errorMessageOf(error, "未知错误")}`),
    );

  return (
    <div className="code-editor" data-language={language}>
      <div className="code-editor__bar">
        <span className="code-editor__language">{language === "json" ? "JSON" : "JavaScript"}</span>
        <button
          type="button"
          className="code-editor__tool"
          aria-pressed={wrap}
          title={wrap ? "关闭自动换行" : "开启自动换行"}
          onClick={() => setWrap(!wrap)}
        >
          ↵
        </button>
        <button type="button" className="code-editor__tool" title="复制代码" aria-label="复制代码" onClick={() => void copy()}>
          <ToolIcon name="copy" size={14} />
        </button>
        {onRun && (
          <button type="button" className="settings-button code-editor__run" title={running ? "校验中…" : "校验"} disabled={running} onClick={onRun}>
            {runLabel}
          </button>
        )}
      </div>
      <div ref={host} className="code-editor__view" />
      {errorLines.length > 0 && <div className="code-editor__errors">{syntaxErrorLine(language, errorLines)}</div>}
    </div>
  );
}
