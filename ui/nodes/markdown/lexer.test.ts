import { Lexer } from "marked";
import { describe, expect, it } from "vitest";
import { lexMarkdown, mayStartSetextHeading } from "./lexer";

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
