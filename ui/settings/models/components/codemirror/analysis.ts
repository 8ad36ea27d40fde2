// What the editor reads from its syntax tree: the lines of syntax errors and the lines of
// top-level array elements.

import { ensureSyntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import { markedLines } from "../../model/syntaxLines";

/** How long a parse may take after a change before the errors are left unmarked. */
export const PARSE_BUDGET_MS = 120;

/** Marked lines of the syntax errors; null when the parse did not finish within the budget. */
export function syntaxErrorLines(state: EditorState, budgetMs = PARSE_BUDGET_MS): number[] | null {
  const tree = ensureSyntaxTree(state, state.doc.length, budgetMs);
  if (!tree) return null;
  const errors: { fromLine: number; toLine: number }[] = [];
  tree.iterate({
    enter: (node) => {
      if (node.type.isError) errors.push({ fromLine: state.doc.lineAt(node.from).number, toLine: state.doc.lineAt(node.to).number });
    },
  });
  return markedLines(errors);
}

const PUNCTUATION = new Set(["[", "]", ","]);

/** Every line of the listed elements of the top-level array, ascending; first element's first line first. */
export function arrayItemLines(state: EditorState, items: readonly number[]): number[] {
  const tree = ensureSyntaxTree(state, state.doc.length, PARSE_BUDGET_MS);
  const array = tree?.topNode.getChild("Array");
  if (!array) return [];
  const elements = [];
  for (let child = array.firstChild; child; child = child.nextSibling) {
    if (!child.type.isError && !PUNCTUATION.has(child.name)) elements.push(child);
  }
  const lines = new Set<number>();
  for (const index of items) {
    const element = elements[index];
    if (!element) continue;
    const last = state.doc.lineAt(element.to).number;
    for (let line = state.doc.lineAt(element.from).number; line <= last; line++) lines.add(line);
  }
  return [...lines].sort((a, b) => a - b);
}
