// How a Markdown line starts: the markers of block kinds, tried at the start of the line only.

import { atStart } from "./atStart";

export const FENCE = atStart(/^ {0,3}(`{3,}(?=[^`]*$)|~{3,})/);
export const HEADING = atStart(/^ {0,3}(#{1,6})(?:[ \t]|$)/);
export const THEMATIC_BREAK = atStart(/^ {0,3}(?:(?:-[ \t]*){3,}|(?:_[ \t]*){3,}|(?:\*[ \t]*){3,})$/);
/** A list item's marker with the spaces before it; group 2 is set for a bullet. */
export const BULLET = atStart(/^( {0,3}(?:([*+-])|\d{1,9}[.)]))(?=[ \t]|$)/);
export const QUOTE = atStart(/^ {0,3}>/);
export const QUOTE_MARKERS = atStart(/^(?: {0,3}>[ \t]?)+/);
export const INDENTED_CODE = atStart(/^(?: {4}| {0,3}\t)/);
export const TABLE_DELIMITER = atStart(/^ {0,3}\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/);

export function isBlank(line: string): boolean {
  for (let i = 0; i < line.length; i++) {
    const code = line.charCodeAt(i);
    if (code !== 32 && code !== 9) return false;
  }
  return true;
}

/** Characters that may begin a marker (besides digits, which may begin an ordered item). */
const MARKER_STARTS = new Set([..."#`~-*_+>=<|[:!"].map((char) => char.charCodeAt(0)));

/**
 * Whether the line starts as plain text, with no marker that any rule could match: most lines of
 * prose, which the scan then passes without trying the rules.
 */
export function startsPlain(line: string): boolean {
  for (let i = 0; i < line.length && i < 4; i++) {
    const code = line.charCodeAt(i);
    if (code === 32) continue;
    if (code === 9) return false;
    return !MARKER_STARTS.has(code) && !(code >= 48 && code <= 57);
  }
  return false;
}
