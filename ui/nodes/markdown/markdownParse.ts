// Markdown tokens to the library's HTML, not yet sanitised: the one place that sets the renderer's
// options, shared by the page and the worker that renders what would hold the page too long.

import { Marked, type TokensList } from "marked";

/** Text bodies: a line feed inside a paragraph is no break. */
export const MARKDOWN_OPTIONS = { gfm: true, breaks: false } as const;
/** Chat messages: every line feed is a break. */
export const CHAT_OPTIONS = { gfm: true, breaks: true } as const;

const parsers = {
  soft: new Marked({ ...MARKDOWN_OPTIONS, async: false }),
  hard: new Marked({ ...CHAT_OPTIONS, async: false }),
};

/** The HTML of tokens lexed with `options`. */
export function tokensHtml(tokens: TokensList, options: { breaks: boolean }): string {
  return (options.breaks ? parsers.hard : parsers.soft).parser(tokens);
}
