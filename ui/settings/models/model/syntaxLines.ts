// Which lines an editor marks for syntax errors, and the line under the editor that names them.

/** Lines of one error, from its first line; no more than this many per error. */
const LINES_PER_ERROR = 5;
const NAMED_LINES = 3;

/** Line numbers (1-based) of the errors' ranges, each error's first lines only, ascending. */
export function markedLines(errors: readonly { fromLine: number; toLine: number }[]): number[] {
  const lines = new Set<number>();
  for (const { fromLine, toLine } of errors) {
    const last = Math.min(toLine, fromLine + LINES_PER_ERROR - 1);
    for (let line = fromLine; line <= last; line++) lines.add(line);
  }
  return [...lines].sort((a, b) => a - b);
}

export type CodeLanguage = "json" | "code";

export function syntaxErrorLine(language: CodeLanguage, lines: readonly number[]): string {
  const head = language === "json" ? "JSON 有语法错误" : "代码有语法错误";
  const more = lines.length > NAMED_LINES ? " 行…" : " 行";
  return `${head}：第 ${lines.slice(0, NAMED_LINES).join("、")}${more}`;
}
