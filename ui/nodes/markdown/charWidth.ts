// A width model of characters in ems, good enough to guess how many lines a block wraps to before
// it is drawn.

/** Ranges of wide characters, as pairs of their first and last code unit. */
const CJK_AND_FULLWIDTH: readonly number[] = [
  0x1100, 0x115f,
  0x2e80, 0xa4cf,
  0xac00, 0xd7a3,
  0xf900, 0xfaff,
  0xfe30, 0xfe4f,
  0xff00, 0xff60,
  0xffe0, 0xffe6,
];
const FIRST_WIDE = 0x1100;
const NARROW_PUNCTUATION = new Set([..."|',.:;"].map((c) => c.charCodeAt(0)));
const MEDIUM_PUNCTUATION = new Set([..."_!()[]`{}"].map((c) => c.charCodeAt(0)));
const OTHER_WIDTH = 0.562;

function asciiEmWidth(code: number): number {
  if (code === 0x20) return 0.27;
  if (code >= 0x30 && code <= 0x39) return 0.57;
  if (code >= 0x41 && code <= 0x5a) return 0.652;
  if (code >= 0x61 && code <= 0x7a) return 0.514;
  if (NARROW_PUNCTUATION.has(code)) return 0.227;
  if (MEDIUM_PUNCTUATION.has(code)) return 0.341;
  if (code < 0x20 || code === 0x7f) return 0;
  return OTHER_WIDTH;
}

// Looked up: a text's first screen lays out thousands of characters before the page's code is
// compiled, when every check and call per character counts.
const ASCII_WIDTHS = Float64Array.from({ length: 0x80 }, (_, code) => asciiEmWidth(code));

/** The width of one UTF-16 code unit, in ems. */
export function charEmWidth(code: number): number {
  if (code < 0x80) return ASCII_WIDTHS[code]!;
  if (code >= FIRST_WIDE) {
    for (let i = 0; i < CJK_AND_FULLWIDTH.length; i += 2) if (code >= CJK_AND_FULLWIDTH[i]! && code <= CJK_AND_FULLWIDTH[i + 1]!) return 1;
  }
  if (code === 0x2014 || code === 0x2026) return 1;
  return OTHER_WIDTH;
}

/** The width of a text, in ems: the sum over its code units. */
export function textEmWidth(text: string): number {
  let width = 0;
  for (let i = 0; i < text.length; i++) width += charEmWidth(text.charCodeAt(i));
  return width;
}

/** The width of a block of which only character counts are known. */
export function countedBlockEmWidth(asciiChars: number, nonAsciiChars: number): number {
  return 0.55 * Math.max(0, asciiChars) + Math.max(0, nonAsciiChars);
}
