// A block's tag and metrics guessed from its Markdown source, for blocks not rendered yet: only
// the markers at the starts of lines are read, so that a long text can be sized at once.

import type { BlockMetrics } from "./blockMetrics";
import { textEmWidth } from "./charWidth";

export interface SourceShape extends BlockMetrics {
  tag: string;
}

const HEADING = /^ {0,3}(#{1,6})(?:[ \t]|$)/;
const FENCE = /^ {0,3}(?:`{3,}|~{3,})/;
const INDENTED = /^(?: {4}| {0,3}\t)/;
const BULLET = /^ {0,3}(?:([*+-])|\d{1,9}[.)])[ \t]+/;
const QUOTE_MARKS = /^(?: {0,3}>[ \t]?)+/;
const TABLE_DELIMITER = /^ {0,3}\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/;
const THEMATIC_BREAK = /^ {0,3}(?:(?:-[ \t]*){3,}|(?:_[ \t]*){3,}|(?:\*[ \t]*){3,})$/;

function tagOf(lines: readonly string[]): string {
  const first = lines[0]!;
  const heading = HEADING.exec(first);
  if (heading) return `h${heading[1]!.length}`;
  if (FENCE.test(first) || INDENTED.test(first)) return "pre";
  if (THEMATIC_BREAK.test(first)) return "hr";
  if (QUOTE_MARKS.test(first)) return "blockquote";
  const bullet = BULLET.exec(first);
  if (bullet) return bullet[1] ? "ul" : "ol";
  if (lines.length > 1 && first.includes("|") && TABLE_DELIMITER.test(lines[1]!)) return "table";
  return "p";
}

/** The lines' widths, each line counted as one item (a list item with its own continuation lines). */
function widths(lines: readonly string[], strip: RegExp | null): number[] {
  return lines.map((line) => textEmWidth(strip ? line.replace(strip, "") : line));
}

const sum = (values: readonly number[]) => values.reduce((total, value) => total + value, 0);

/** The shape a block would likely have once rendered, from its source slice. */
export function sourceShape(slice: string): SourceShape {
  const lines = slice.split("\n").map((line) => (line.endsWith("\r") ? line.slice(0, -1) : line));
  const tag = tagOf(lines);
  switch (tag) {
    case "pre": {
      const body = FENCE.test(lines[0]!) ? lines.slice(1, FENCE.test(lines[lines.length - 1]!) && lines.length > 1 ? -1 : undefined) : lines;
      const lineWidths = widths(body, INDENTED);
      return { tag, emWidth: sum(lineWidths), breaks: Math.max(0, body.length - 1), minLines: 0, itemWidths: body.length > 1 ? lineWidths : null };
    }
    case "ul":
    case "ol": {
      const items: number[] = [];
      for (const line of lines) {
        if (BULLET.test(line) || items.length === 0) items.push(0);
        items[items.length - 1]! += textEmWidth(line.replace(BULLET, "").trim());
      }
      return { tag, emWidth: sum(items), breaks: 0, minLines: items.length, itemWidths: items };
    }
    case "table": {
      const rows = widths([lines[0]!, ...lines.slice(2)], /\|/g);
      return { tag, emWidth: sum(rows), breaks: 0, minLines: rows.length, itemWidths: rows };
    }
    case "blockquote": {
      const lineWidths = widths(lines, QUOTE_MARKS);
      const paragraphs = 1 + lines.filter((line) => line.replace(QUOTE_MARKS, "").trim() === "").length;
      return { tag, emWidth: sum(lineWidths), breaks: 0, minLines: paragraphs, itemWidths: null };
    }
    default: {
      const lineWidths = widths(lines, tag === "p" ? null : HEADING);
      return { tag, emWidth: sum(lineWidths), breaks: lines.length - 1, minLines: 0, itemWidths: lines.length > 1 ? lineWidths : null };
    }
  }
}
