// The editing engine's pieces: language, syntax-error marks and highlighted lines.

import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { javascriptLanguage } from "@codemirror/lang-javascript";
import { json } from "@codemirror/lang-json";
import { bracketMatching, defaultHighlightStyle, syntaxHighlighting, syntaxTree } from "@codemirror/language";
import { RangeSet, RangeSetBuilder, StateEffect, StateField, type Extension, type Text } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  gutter,
  GutterMarker,
  keymap,
  lineNumbers,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import type { CodeLanguage } from "../../model/syntaxLines";
import { syntaxErrorLines } from "./analysis";

/** Model code is one expression, so it is parsed as one (a bare object literal is no block). */
const modelCode = javascriptLanguage.configure({ top: "SingleExpression" });

export const languageOf = (language: CodeLanguage): Extension => (language === "json" ? json() : modelCode);

function lineDecorations(doc: Text, lines: readonly number[], className: string): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const mark = Decoration.line({ class: className });
  for (const line of lines) if (line <= doc.lines) builder.add(doc.line(line).from, doc.line(line).from, mark);
  return builder.finish();
}

class ErrorMarker extends GutterMarker {
  override elementClass = "cm-syntax-error-mark";
  override toDOM() {
    const dot = document.createElement("span");
    dot.textContent = "●";
    return dot;
  }
}
const ERROR_MARKER = new ErrorMarker();

/** Marks the lines of syntax errors after every change and reports them. */
export function syntaxErrors(report: (lines: number[]) => void): Extension {
  const plugin = ViewPlugin.fromClass(
    class {
      lines: number[] = [];
      decorations: DecorationSet = Decoration.none;
      markers: RangeSet<GutterMarker> = RangeSet.empty;
      constructor(view: EditorView) {
        this.check(view);
      }
      update(update: ViewUpdate) {
        // A parse cut short by its budget goes on in the background; its tree comes in later.
        if (update.docChanged || syntaxTree(update.state) !== syntaxTree(update.startState)) this.check(update.view);
      }
      check(view: EditorView) {
        // A parse that does not finish within its budget marks nothing.
        this.lines = syntaxErrorLines(view.state) ?? [];
        const { doc } = view.state;
        this.decorations = lineDecorations(doc, this.lines, "cm-syntax-error-line");
        this.markers = RangeSet.of(this.lines.filter((l) => l <= doc.lines).map((l) => ERROR_MARKER.range(doc.line(l).from)));
        report(this.lines);
      }
    },
    { decorations: (v) => v.decorations },
  );
  // The plugin comes first so the gutter reads this update's marks.
  return [plugin, gutter({ class: "cm-syntax-error-gutter", markers: (view) => view.plugin(plugin)?.markers ?? RangeSet.empty })];
}

export const setHighlightedLines = StateEffect.define<readonly number[]>();

const highlightedLines = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setHighlightedLines)) return lineDecorations(tr.state.doc, effect.value, "cm-item-highlight");
    return value.map(tr.changes);
  },
  provide: (field) => EditorView.decorations.from(field),
});

const theme = EditorView.theme({
  "&": { fontSize: "12px" },
  ".cm-content, .cm-gutters": { fontFamily: "ui-monospace, SFMono-Regular, Menlo, Consolas, monospace" },
  ".cm-syntax-error-line": { backgroundColor: "rgba(239, 68, 68, 0.12)" },
  ".cm-syntax-error-mark": { color: "#ef4444" },
  ".cm-item-highlight": { backgroundColor: "rgba(250, 204, 21, 0.22)" },
});

export function baseExtensions(): Extension[] {
  return [
    lineNumbers(),
    history(),
    keymap.of([...defaultKeymap, ...historyKeymap]),
    syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
    bracketMatching(),
    EditorView.contentAttributes.of({ spellcheck: "false", autocorrect: "off", autocapitalize: "off" }),
    highlightedLines,
    theme,
  ];
}
