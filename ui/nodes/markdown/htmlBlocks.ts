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
  /** Opens the same kind of block again, before a later line of it rendered apart. */
  leadIn: string;
  /**
   * The page shows nothing of what the block holds up to its end marker: a comment, a script or
   * style (dropped by the sanitiser), a declaration. A processing instruction or CDATA section is
   * a comment to the page's parser only up to its first ">".
   */
  hides: boolean;
}

/** Raw elements whose contents the page shows. */
const SHOWN_RAW = /^(?:pre|textarea)$/i;

/** A raw HTML block opening on the line, which runs on past blank lines to its end marker. */
export function rawHtmlOpening(line: string): RawHtmlOpening | null {
  const match = RAW_OPENING.exec(line);
  if (!match) return null;
  const rest = line.slice(match[0].length);
  const opening = (end: RegExp, leadIn: string, hides: boolean, endsAtOnce = false) => ({ end, rest, endsAtOnce, leadIn: `${leadIn}\n`, hides });
  if (match[1]) return opening(new RegExp(`</${match[1]}>`, "i"), `<${match[1]}>`, !SHOWN_RAW.test(match[1]));
  if (match[2]) return opening(/-->/, "<!--", true, /^-?>/.test(rest));
  if (match[3]) return opening(/\?>/, "<?", false);
  if (match[4]) return opening(/>/, match[4], true);
  return opening(/\]\]>/, "<![CDATA[", false);
}

/**
 * Elements an HTML block may open that hold what follows up to their end tag, past blank lines
 * (elements whose end tag may be left out, and void ones, close by themselves).
 */
const HOLDING_OPENING = atStart(
  /^ {0,3}<(address|article|aside|blockquote|center|details|dialog|dir|div|dl|fieldset|figcaption|figure|footer|form|h[1-6]|header|iframe|legend|main|menu|nav|noframes|ol|search|section|summary|table|ul)(?=[\s/>]|$)/i,
);

/** Any other element's opening tag alone on its line, which starts an HTML block only after a blank line. */
const LONE_OPENING = atStart(/^ {0,3}<([a-z][a-z0-9-]*)(?:[ \t]+[a-z:_][\w.:-]*(?:[ \t]*=[ \t]*(?:"[^"\n]*"|'[^'\n]*'|[^\s"'=<>`]+))?)*[ \t]*>[ \t]*$/i);

/** Of those, the ones that close by themselves: void, or with an end tag that may be left out. */
const SELF_CLOSING =
  /^(?:area|base|br|col|embed|hr|img|input|keygen|link|meta|param|source|track|wbr|p|li|dt|dd|option|optgroup|rb|rp|rt|rtc|tr|td|th|thead|tbody|tfoot|colgroup|caption|html|head|body|script|pre|style|textarea)$/i;

/**
 * Code units of a text an HTML element or raw block is rendered with as one block at most: past
 * them its later blocks are rendered apart, each opening it again, since one block of megabytes
 * holds the page for seconds to render and lay out.
 */
export const HTML_RUN_MAX_CU = 128 * 1024;

/** Elements that show only part of what they hold until opened. */
const COLLAPSING = /^(?:details|dialog)$/i;

/** An element the HTML block opens with the line, whose end tag a later block may hold. */
export interface OpenElement {
  opening: RegExp;
  closing: RegExp;
  depth: number;
  /**
   * Opens the element again before a later block of it rendered apart, so that the block looks as
   * it does inside it; empty for an element that would show itself anew (a details' summary).
   */
  leadIn: string;
  /** The element shows what it holds only when opened. */
  collapses: boolean;
}

export function openedElement(line: string): OpenElement | null {
  const name = HOLDING_OPENING.exec(line)?.[1] ?? LONE_OPENING.exec(line)?.[1];
  if (!name || SELF_CLOSING.test(name)) return null;
  const collapses = COLLAPSING.test(name);
  // The tag as written, when the line holds it whole.
  const tag = /^ {0,3}(<[^<>]*>)/.exec(line)?.[1] ?? `<${name}>`;
  return {
    opening: new RegExp(`<${name}(?=[\\s/>]|$)`, "gi"),
    closing: new RegExp(`</${name}\\s*>`, "gi"),
    depth: 0,
    leadIn: collapses ? "" : `${tag}\n\n`,
    collapses,
  };
}

/** Follows the element through a line: false once the line closes it. */
export function stillOpen(element: OpenElement, line: string): boolean {
  element.depth += (line.match(element.opening)?.length ?? 0) - (line.match(element.closing)?.length ?? 0);
  return element.depth > 0;
}

/** The text opening the element, with the element shown open: one drawn in parts cannot be opened as one. */
export function shownOpen(text: string, element: OpenElement): string {
  if (!element.collapses) return text;
  const opening = new RegExp(element.opening.source, "i");
  return text.replace(opening, (tag) => `${tag} open`);
}
