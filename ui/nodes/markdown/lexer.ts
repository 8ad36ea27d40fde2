// Markdown tokens from the library's lexer, with its rules made cheap for the page's engine. The
// rules are anchored with "^", but where the engine cannot compile such a rule it tries it at every
// position of the remaining text, so each token cost time in proportion to what followed it: a
// 1 MB text took minutes. Sticky copies of the anchored rules are tried at the start only, and the
// setext-heading rule, slow even then, runs only where an underline could follow.
//
// Some short texts still take the library seconds or minutes (runs of emphasis marks that never
// close, quotes nested hundreds deep, a wide table's rows each padded to a cell per column). On the
// page the lexer is given a deadline: every step of it checks the time, and a table whose cells
// would be too many is refused before it is built, so that such a text costs the page a frame at
// most and can be rendered elsewhere.

import { Lexer, Tokenizer, type MarkedOptions, type Rules, type TokensList } from "marked";
import { atStart } from "./atStart";
import { certainlyQuick } from "./quickText";

/** Reference-link definitions by label, as the lexer collects them. */
export type LinkDefinitions = TokensList["links"];

/** Only rules whose "^" means the start of the text: global and multi-line ones keep their own meaning. */
const startAnchored = (value: unknown): value is RegExp =>
  value instanceof RegExp && value.source.startsWith("^") && !value.global && !value.multiline && !value.sticky;

const converted = new WeakMap<object, object>();

function stickySet<T extends object>(rules: T): T {
  let copy = converted.get(rules);
  if (!copy) {
    copy = Object.fromEntries(Object.entries(rules).map(([name, value]) => [name, startAnchored(value) ? atStart(value) : value]));
    converted.set(rules, copy);
  }
  return copy as T;
}

const UNDERLINE = /^ {0,3}(?:=+|-+)[ \t]*$/;
const BLANK = /^[ \t]*$/;

/** A line of "=" or "-" follows before the first blank line: without one no setext heading can start here. */
export function mayStartSetextHeading(src: string): boolean {
  for (let at = src.indexOf("\n"); at >= 0; ) {
    const next = src.indexOf("\n", at + 1);
    const line = src.slice(at + 1, next < 0 ? src.length : next);
    if (BLANK.test(line)) return false;
    if (UNDERLINE.test(line)) return true;
    at = next;
  }
  return false;
}

/** Thrown when lexing on the page would take more than its budget. */
class OverBudget extends Error {
  constructor() {
    super("Markdown over its time budget");
  }
}

/** Lexing time the page gives a text: most of a frame, leaving the rest for its HTML. */
export const PAGE_LEX_BUDGET_MS = 10;

/** Cells of one table the page builds at most: each row is padded to a cell per header column. */
export const PAGE_TABLE_MAX_CELLS = 4096;

/**
 * A table starting the text would have more cells than the page builds: header columns times its
 * rows up to a blank line. Reads no further than that bound, as it is asked at every block.
 */
function tableTooLarge(src: string): boolean {
  const headerEnd = src.indexOf("\n");
  if (headerEnd < 0) return false;
  const columns = src.slice(0, headerEnd).trim().replace(/^\||\|$/g, "").split("|").length;
  if (columns < 2) return false;
  let rows = 1;
  // The line under the header holds no cells.
  let lineEnd = src.indexOf("\n", headerEnd + 1);
  while (lineEnd >= 0 && rows * columns <= PAGE_TABLE_MAX_CELLS) {
    const next = src.indexOf("\n", lineEnd + 1);
    if (src.slice(lineEnd + 1, next < 0 ? src.length : next).trim() === "") break;
    rows++;
    lineEnd = next;
  }
  return rows * columns > PAGE_TABLE_MAX_CELLS;
}

const TOKENIZER_STEPS = Object.getOwnPropertyNames(Tokenizer.prototype).filter((name) => name !== "constructor");

class AnchoredTokenizer extends Tokenizer {
  constructor(options?: MarkedOptions, deadline?: number) {
    super(options);
    if (deadline !== undefined) checkEveryStep(this, deadline);
    // The lexer hands each tokenizer its rule sets on start.
    let rules: Rules;
    Object.defineProperty(this, "rules", {
      get: () => rules,
      set: (value: Rules) => {
        rules = { other: stickySet(value.other), block: stickySet(value.block), inline: stickySet(value.inline) };
      },
      configurable: true,
    });
  }

  override lheading(src: string) {
    return mayStartSetextHeading(src) ? super.lheading(src) : undefined;
  }
}

/** Makes each of the tokenizer's steps give up once the deadline is past, and refuses huge tables. */
function checkEveryStep(tokenizer: AnchoredTokenizer, deadline: number): void {
  const steps = tokenizer as unknown as Record<string, (...args: unknown[]) => unknown>;
  for (const name of TOKENIZER_STEPS) {
    const step = steps[name]!;
    steps[name] = (...args) => {
      if (deadline !== Infinity && performance.now() > deadline) throw new OverBudget();
      if (name === "table" && tableTooLarge(args[0] as string)) throw new OverBudget();
      return step.apply(tokenizer, args);
    };
  }
}

export interface LexOptions {
  gfm: boolean;
  breaks: boolean;
}

/**
 * The text's tokens, as the library's own lexer gives them. `links` are definitions found elsewhere
 * in a longer text that this one is a part of; the text's own ones are added after them. With a
 * `deadline` (a `performance.now()` time), throws `OverBudget` once past it.
 */
export function lexMarkdown(text: string, options: LexOptions, links?: LinkDefinitions, deadline?: number): TokensList {
  const lexer = new Lexer({ ...options, tokenizer: new AnchoredTokenizer(undefined, deadline) });
  if (links) Object.assign(lexer.tokens.links, links);
  return lexer.lex(text);
}

/**
 * The text's tokens, or null when lexing it would take the page past `deadline` (by default the
 * page's budget from now; none for a text that is certainly quick) or overflow the library's
 * recursion (deep enough nesting does).
 */
export function lexOnPage(text: string, options: LexOptions, links?: LinkDefinitions, deadline = performance.now() + PAGE_LEX_BUDGET_MS): TokensList | null {
  try {
    // A quick text's tables are still bounded: few markup characters make a wide table.
    return lexMarkdown(text, options, links, certainlyQuick(text) ? Infinity : deadline);
  } catch (error) {
    if (error instanceof OverBudget || error instanceof RangeError) return null;
    throw error;
  }
}
