// Where the next visual line starts after a point, by laying the text out with the character width
// model. A paragraph the index cut mid-line ends there instead, so that it does not end with a short
// line whose rest starts again on a new one.

import { charEmWidth } from "../../markdown";

/** How far past a block's own end the layout looks for the next line start. */
export const LINE_CUT_LOOKAHEAD = 512;

const isPrintableAscii = (code: number) => code >= 33 && code <= 126;

function widthOf(text: string, from: number, through: number): number {
  let width = 0;
  for (let i = from; i <= through; i++) width += charEmWidth(text.charCodeAt(i));
  return width;
}

/**
 * The first visual line start at or after `ownEnd`, laying out `text` from `start` with lines of
 * `emPerLine` ems, scanning no further than `scanEnd`; null when none is found before it.
 * Positions are indexes into `text`.
 */
export function nextLineStartAtOrAfter(text: string, start: number, ownEnd: number, scanEnd: number, emPerLine: number): number | null {
  const end = Math.min(scanEnd, text.length);
  let lineStart = start;
  let width = 0;
  for (let i = start; i < end; i++) {
    const code = text.charCodeAt(i);
    // A carriage return alone ends a line too, as in old Mac texts, which the index holds as one line.
    if (code === 0x0a || (code === 0x0d && text.charCodeAt(i + 1) !== 0x0a)) {
      lineStart = i + 1;
      width = 0;
      if (lineStart >= ownEnd) return lineStart;
      continue;
    }
    const charWidth = charEmWidth(code);
    if (i > lineStart && width + charWidth > emPerLine) {
      let newStart = i;
      if (isPrintableAscii(code)) {
        const space = text.lastIndexOf(" ", i - 1);
        if (space >= lineStart) newStart = space + 1;
      }
      lineStart = newStart;
      width = widthOf(text, lineStart, i);
      if (lineStart >= ownEnd) return lineStart;
    } else {
      width += charWidth;
    }
  }
  return null;
}
