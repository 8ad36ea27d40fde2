import { Lexer } from "marked";
import { describe, expect, it } from "vitest";
import { lexMarkdown, lexOnPage, mayStartSetextHeading, PAGE_TABLE_MAX_CELLS } from "./lexer";

const OPTIONS = [
  { gfm: true, breaks: false },
  { gfm: true, breaks: true },
];

// Texts where a rule made sticky or the setext check could change what the library finds.
const SAMPLES: Record<string, string> = {
  "setext headings": "Title\n=====\n\nSub\ntitle\n---\n\ntext\n\n===\n",
  "underline after a blank line is a rule": "para\n\n---\n\nnext",
  "underline indented four spaces": "para\n    ---\n",
  "underline after a list": "- item\n---\n",
  "setext after a definition": "[a]: https://example.com\nTitle\n===\n\n[a]",
  "blocks of every kind": "# H\n\n> quote\n> more\n\n1. one\n2. two\n\n```js\nconst a = 1;\n```\n\n    indented\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n<div>\nhtml\n</div>\n\n***\n",
  inline: "**bold** _em_ ~~del~~ `code` [link](https://a.b/c \"t\") ![img](asset://localhost/x.png) <https://auto.link> www.example.com a@b.co\\*",
  "nested brackets and parentheses": "[a [b] c](https://x.y/(p)) [ref][a] [a]\n\n[a]: /u",
  "text after a long run": `${"word ".repeat(500)}\nline two\n====`,
  "carriage returns and tabs": "a\r\nb\r\n===\r\n\tcode\r\n",
};

describe("lexMarkdown", () => {
  it.each(Object.entries(SAMPLES))("gives the library's own tokens: %s", (_, text) => {
    for (const options of OPTIONS) expect(lexMarkdown(text, options)).toEqual(Lexer.lex(text, options));
  });

  it("matches from the start of each text it is given, however often it runs", () => {
    // A sticky rule left at the end of its last match would miss the next text's start.
    const texts = ["# one\n\ntwo", "three\n===", "- four"];
    for (let round = 0; round < 2; round++) for (const text of texts) expect(lexMarkdown(text, OPTIONS[0]!)).toEqual(Lexer.lex(text, OPTIONS[0]));
  });
});

describe("mayStartSetextHeading", () => {
  it.each([
    ["Title\n===", true],
    ["two\nlines\n---  ", true],
    ["   indented\n   ---", true],
    ["para\n\n---", false],
    ["para\n    ---", false],
    ["para\n-- -", false],
    ["only one line", false],
    ["para\n", false],
  ])("%j: %s", (text, expected) => {
    expect(mayStartSetextHeading(text)).toBe(expected);
  });
});

describe("lexing on the page", () => {
  it("gives the library's own tokens for the samples, each quick to lex", () => {
    for (const text of Object.values(SAMPLES)) expect(lexOnPage(text, OPTIONS[0]!)).toEqual(Lexer.lex(text, OPTIONS[0]));
  });

  /** A table of `rows` rows (its header one of them), each of `columns` cells however short its line. */
  const table = (columns: number, rows: number) => `|${"a|".repeat(columns)}\n|${"-|".repeat(columns)}\n${"|x\n".repeat(rows - 1)}`;

  it.each([
    // Each takes the library from a few hundred milliseconds to minutes.
    ["runs of emphasis marks that never close", "*b_".repeat(5400)],
    ["quotes nested a thousand deep", `${"> ".repeat(1000)}q`],
    ["a wide table of short rows", table(100, 1000)],
    // Refused before it is built, however quickly it would be.
    ["a table of a cell more than the page builds", table(64, PAGE_TABLE_MAX_CELLS / 64 + 1)],
  ])("gives up on %s", (_name, text) => {
    expect(lexOnPage(text, OPTIONS[0]!)).toBeNull();
  });

  it("builds a table of as many cells as the page builds", () => {
    const tokens = lexOnPage(table(64, PAGE_TABLE_MAX_CELLS / 64), OPTIONS[0]!, undefined, Infinity);
    expect(tokens?.[0]).toMatchObject({ type: "table", rows: { length: PAGE_TABLE_MAX_CELLS / 64 - 1 } });
  });
});
