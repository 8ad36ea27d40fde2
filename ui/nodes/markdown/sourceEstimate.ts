// A block's tag and metrics guessed from its Markdown source, for blocks not rendered yet. Only
// the first line's marker and counts are read, so that a long text's blocks are all sized at once:
// its width comes from how many of its characters are ASCII, as for blocks known by counts alone.

import type { BlockMetrics } from "./blockMetrics";
import { countedBlockEmWidth } from "./charWidth";
import { BULLET, FENCE, HEADING, INDENTED_CODE, QUOTE, TABLE_DELIMITER, THEMATIC_BREAK, startsPlain } from "./lineRules";

export interface SourceShape extends BlockMetrics {
  tag: string;
}

function tagOf(lines: readonly string[]): string {
  const first = lines[0]!;
  if (startsPlain(first)) return "p";
  const heading = HEADING.exec(first);
  if (heading) return `h${heading[1]!.length}`;
  if (FENCE.test(first) || INDENTED_CODE.test(first)) return "pre";
  if (THEMATIC_BREAK.test(first)) return "hr";
  if (QUOTE.test(first)) return "blockquote";
  const bullet = BULLET.exec(first);
  if (bullet) return bullet[2] ? "ul" : "ol";
  if (lines.length > 1 && first.includes("|") && TABLE_DELIMITER.test(lines[1]!)) return "table";
  return "p";
}

const encoder = new TextEncoder();

/** The slice's width in ems from its counts: UTF-8 takes one byte per ASCII character, more for others. */
function countedWidth(slice: string): number {
  // Most non-ASCII text in these texts is CJK, three bytes to a character.
  const nonAscii = Math.round((encoder.encode(slice).length - slice.length) / 2);
  return countedBlockEmWidth(slice.length - nonAscii, nonAscii);
}

/** The shape a block would likely have once rendered, from its source slice. */
export function sourceShape(slice: string): SourceShape {
  const lines = slice.split("\n");
  const tag = tagOf(lines);
  const emWidth = countedWidth(slice);
  const rows = lines.length;
  switch (tag) {
    case "pre": {
      const body = FENCE.test(lines[0]!) ? Math.max(1, rows - 2) : rows;
      return { tag, emWidth, breaks: body - 1, minLines: 0, itemWidths: null };
    }
    case "ul":
    case "ol":
      return { tag, emWidth, breaks: 0, minLines: lines.filter((line) => !startsPlain(line) && BULLET.test(line)).length, itemWidths: null };
    case "table":
      return { tag, emWidth, breaks: 0, minLines: rows - 1, itemWidths: null };
    case "hr":
      return { tag, emWidth: 0, breaks: 0, minLines: 0, itemWidths: null };
    case "blockquote":
      return { tag, emWidth, breaks: 0, minLines: 0, itemWidths: null };
    default:
      return { tag, emWidth, breaks: rows - 1, minLines: 0, itemWidths: null };
  }
}
