// Which lines start an HTML block of Markdown, and what ends the raw kinds (script, comment, ...)
// that run on past blank lines.

import { Lexer } from "marked";
import { atStart } from "./atStart";

const BLOCK_TAGS =
  "address|article|aside|base|basefont|blockquote|body|caption|center|col|colgroup|dd|details|dialog|dir|div|dl|dt|" +
  "fieldset|figcaption|figure|footer|form|frame|frameset|h[1-6]|head|header|hr|html|iframe|legend|li|link|main|menu|" +
  "menuitem|meta|nav|noframes|ol|optgroup|option|p|param|search|section|summary|table|tbody|td|tfoot|th|thead|title|tr|track|ul";

/** An HTML block that may start while a paragraph is open (every kind but a lone other tag). */
export const HTML_INTERRUPTING = atStart(new RegExp(
  `^ {0,3}(?:</?(?:${BLOCK_TAGS})(?:[ \\t]+|/?>|$)|<(?:script|pre|style|textarea)(?:[\\s>]|$)|<!--|<\\?|<![A-Za-z]|<!\\[CDATA\\[)`,
  "i",
));

const blockHtml = atStart(Lexer.rules.block.gfm.html);

/** The line starts an HTML block of any kind, where a new block may start. */
export function startsHtmlBlock(line: string): boolean {
  return blockHtml.test(line);
}

const RAW_OPENING = atStart(/^ {0,3}(?:<(script|pre|style|textarea)(?=[\s>]|$)|(<!--)|(<\?)|(<![a-z])|(<!\[CDATA\[))/i);

export interface RawHtmlOpening {
  /** Found in a later line (or in `rest`), it ends the block with its line. */
  end: RegExp;
  /** The line after the opening, where the end may already be. */
  rest: string;
  /** Applies to `rest` only: a comment may end at once with "->" or ">". */
  endsAtOnce: boolean;
}

/** A raw HTML block opening on the line, which runs on past blank lines to its end marker. */
export function rawHtmlOpening(line: string): RawHtmlOpening | null {
  const match = RAW_OPENING.exec(line);
  if (!match) return null;
  const rest = line.slice(match[0].length);
  if (match[1]) return { end: new RegExp(`</${match[1]}>`, "i"), rest, endsAtOnce: false };
  if (match[2]) return { end: /-->/, rest, endsAtOnce: /^-?>/.test(rest) };
  if (match[3]) return { end: /\?>/, rest, endsAtOnce: false };
  if (match[4]) return { end: />/, rest, endsAtOnce: false };
  return { end: /\]\]>/, rest, endsAtOnce: false };
}

/**
 * Elements an HTML block may open that hold what follows up to their end tag, past blank lines
 * (elements whose end tag may be left out, and void ones, close by themselves).
 */
const HOLDING_OPENING = atStart(
  /^ {0,3}<(address|article|aside|blockquote|center|details|dialog|dir|div|dl|fieldset|figcaption|figure|footer|form|h[1-6]|header|iframe|legend|main|menu|nav|noframes|ol|search|section|summary|table|ul)(?=[\s/>]|$)/i,
);

/** An element the HTML block opens with the line, whose end tag a later block may hold. */
export interface OpenElement {
  opening: RegExp;
  closing: RegExp;
  depth: number;
}

export function openedElement(line: string): OpenElement | null {
  const name = HOLDING_OPENING.exec(line)?.[1];
  if (!name) return null;
  return { opening: new RegExp(`<${name}(?=[\\s/>]|$)`, "gi"), closing: new RegExp(`</${name}\\s*>`, "gi"), depth: 0 };
}

/** Follows the element through a line: false once the line closes it. */
export function stillOpen(element: OpenElement, line: string): boolean {
  element.depth += (line.match(element.opening)?.length ?? 0) - (line.match(element.closing)?.length ?? 0);
  return element.depth > 0;
}
