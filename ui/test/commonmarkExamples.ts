// CommonMark 0.31.2's examples, as its package gives them, tabs in place
// of the arrows that show them.

import { createRequire } from "node:module";

export interface CommonMarkExample {
  number: number;
  section: string;
  markdown: string;
}

const require = createRequire(import.meta.url);
const { tests } = require("commonmark-spec") as { tests: CommonMarkExample[] };

export const COMMONMARK_EXAMPLES: readonly CommonMarkExample[] = tests.map(({ number, section, markdown }) => ({ number, section, markdown: markdown.replace(/→/g, "\t") }));

/** The example holds a blank line between other lines: it is more than one block. */
export const spansBlankLines = (markdown: string) => /\n[ \t]*\n/.test(markdown.trim());

/**
 * HTML compared for what a page draws: the line feeds before a tag or at the end are left out, as
 * a block of a text rendered block by block ends before its last line feed, which draws nothing.
 */
export const drawnHtml = (html: string) => html.replace(/\n+(?=<|$)/g, "");
