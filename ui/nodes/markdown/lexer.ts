// Markdown tokens from the library's lexer, with its rules made cheap for the page's engine. The
// rules are anchored with "^", but where the engine cannot compile such a rule it tries it at every
// position of the remaining text, so each token cost time in proportion to what followed it: a
// 1 MB text took minutes. Sticky copies of the anchored rules are tried at the start only, and the
// setext-heading rule, slow even then, runs only where an underline could follow.

import { Lexer, Tokenizer, type MarkedOptions, type Rules, type TokensList } from "marked";
import { atStart } from "./atStart";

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

class AnchoredTokenizer extends Tokenizer {
  constructor(options?: MarkedOptions) {
    super(options);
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

export interface LexOptions {
  gfm: boolean;
  breaks: boolean;
}

/**
 * The text's tokens, as the library's own lexer gives them. `links` are definitions found elsewhere
 * in a longer text that this one is a part of; the text's own ones are added after them.
 */
export function lexMarkdown(text: string, options: LexOptions, links?: LinkDefinitions): TokensList {
  const lexer = new Lexer({ ...options, tokenizer: new AnchoredTokenizer() });
  if (links) Object.assign(lexer.tokens.links, links);
  return lexer.lex(text);
}
