// Texts the library certainly lexes within a frame: its slow cases all need many markup characters
// in one text (emphasis marks, brackets, backquotes and the like that never close each cost a scan
// of the rest of the text) or deep nesting. Such texts are lexed on the page with no time limit, so
// that the same ordinary text always renders the same way, however busy the machine.

/** Markup characters times the text's length: runs of unclosed emphasis marks at this size lex in a few milliseconds. */
const QUICK_WORK = 256 * 1024;
/** Quote marks or indentation steps before a line's text. */
const QUICK_DEPTH = 8;

const MARKUP = /[*_~`[\]<>!|\\]/g;
const LINE_PREFIX = /^[ \t>]*/gm;

export function certainlyQuick(text: string): boolean {
  if (text.length > QUICK_WORK) return false;
  let markup = 0;
  for (const _ of text.matchAll(MARKUP)) if (++markup * text.length > QUICK_WORK) return false;
  for (const [prefix] of text.matchAll(LINE_PREFIX)) {
    let depth = 0;
    for (const char of prefix) depth += char === ">" ? 1 : char === "\t" ? 2 : 0.5;
    if (depth > QUICK_DEPTH) return false;
  }
  return true;
}
