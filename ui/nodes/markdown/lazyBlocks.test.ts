// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { BlockScanner, splitSourceBlocks } from "./blockSplit";
import { HTML_RUN_MAX_CU, shownOpen } from "./htmlBlocks";
import { lazyMarkdownBlocks, renderLazyBlocks } from "./lazyBlocks";
import { markdownBlocks, renderMarkdown, renderMarkdownBlocks } from "./render";

/** The long-text path on a short text: every block rendered. */
function lazyParts(text: string): string[] {
  const { blocks } = lazyMarkdownBlocks(text);
  renderLazyBlocks(blocks, 0, blocks.parts.length);
  return blocks.parts;
}

// Ordinary Markdown, where the blocks rendered one by one must equal the whole render's blocks.
const SAME_BLOCKS: Record<string, string> = {
  "paragraphs and headings": "# Title\n\nFirst paragraph\nwith a soft break.\n\n## Part\nText right under a heading.\n\n###### six\n",
  "setext headings": "Title\n=====\n\nSub\ntitle\n---\n\ntext\n\n===\n",
  "thematic breaks": "a\n\n***\n\nb\n\n- - -\n\n___\nc\n",
  "fence holding blank lines": "before\n\n```js\nconst a = 1;\n\n\nconst b = 2;\n```\n\nafter\n",
  "tilde fence with a shorter closer inside": "~~~~\na\n\n~~~\n\nb\n~~~~\nafter\n",
  "unclosed fence runs to the end": "text\n\n```\ncode\n\nmore code\n",
  "fence interrupting a paragraph": "text\n```\ncode\n\nmore\n```\nafter\n",
  "indented code with blank lines": "para\n\n    code one\n\n    code two\n\n  not code\n",
  "tight and loose lists": "- a\n- b\n\ntext\n\n1. one\n\n2. two\n\n   continued\n\n3) three\n\n* star\n+ plus\n",
  "nested lists and lazy lines": "- a\n  - b\n    - c\nlazy line\n- d\n\n      indented in item\n\nafter\n",
  "fence inside a list item": "- item\n  ```\n  code\n\n  more\n  ```\n- next\n\nafter\n",
  "list item ended by a fence": "- item\n```\ncode\n\nmore\n```\n",
  "empty list item": "-\n\n  foo\n\nbar\n",
  "task lists": "- [ ] open\n- [x] done\n\n- [ ] loose\n",
  "block quotes": "> quote\nlazy\n> more\n\n> second\n\n> ```\n> code\n>\n> ```\n\n> - item\n>\n> para\n",
  "tables": "| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n\ntext\n\nx | y\n--|--\n1 | 2\n",
  "HTML blocks": "<div>\nhtml\n</div>\n\n<pre>\nkept\n\nas is\n</pre>\n\n<span>inline</span> text\n<div>interrupts</div>\n\n<p>\n\ntext\n",
  "HTML elements holding the blocks up to their end tags":
    "<details><summary>s</summary>\n\nhidden\n\n<details>\n\nnested\n\n</details>\n\n</DETAILS>\n\nafter\n\n<div class=\"a\">\n\n- x\n\n</div>\n",
  "reference links": "See [the site][site] and [Other].\n\n[site]: https://example.com \"Title\"\n[other]: https://other.example\n\n# Heading [site]\n",
  "definitions in a quote and a list": "> [q]: https://q.example\n\n- [l]: https://l.example\n\n[q] and [l]\n",
  "definition before a heading": "[a]: https://a.example\n# H\n\n[a]\n",
  "inline markup": "**bold** _em_ ~~del~~ `code` <https://auto.link> www.example.com\n\nline with  \nhard break\n",
  "carriage returns": "a\r\nb\r\n\r\n# h\r\n\r\n- x\r\n- y\r\n",
  "old Mac line ends": "a\rb\r\r# h\r\r- x\r- y\r\r```\rcode\r\rmore\r```\r",
  "Chinese prose": "## 第 1 场\n\n雨夜，**街道**空无一人。\n\n- 镜头 1.1：远景\n- 镜头 1.2：[参考](https://example.com/1)\n",
};

describe("blocks of a long text, rendered one by one", () => {
  it.each(Object.entries(SAME_BLOCKS))("equal the whole render's blocks: %s", (_, text) => {
    expect(lazyParts(text)).toEqual(markdownBlocks(text).parts);
  });

  it.each(Object.entries(SAME_BLOCKS))("join to the whole render: %s", (_, text) => {
    expect(lazyParts(text).join("")).toBe(renderMarkdown(text));
  });
});

// Where the blocks of a long text differ from the whole render, on purpose.
const DIFFERENT_BLOCKS: [string, string, string[]][] = [
  ["a block that renders to nothing stays, empty", "a\n\n<!-- note -->\n\nb\n", ["<p>a</p>", "", "<p>b</p>"]],
];

describe("blocks of a long text that differ from the whole render", () => {
  it.each(DIFFERENT_BLOCKS)("%s", (_, text, parts) => {
    expect(lazyParts(text)).toEqual(parts);
  });

  it("keeps together what a lone tag after a list item could hold", () => {
    // The tag goes on with the item's text, or starts an HTML block holding the fence line: the
    // lines alone cannot tell, so nothing after it is cut.
    const text = "- item\n<span>\n```\ncode\n\nmore\n";
    expect(lazyParts(text)).toEqual([renderMarkdown(text)]);
  });

  it("leaves out blocks of reference definitions alone, and resolves references before them", () => {
    const text = "[a] first\n\n[a]: https://a.example\n[b]: https://b.example\n\n[a]: https://ignored.example\n\n[b]\n";
    const parts = lazyParts(text);
    expect(parts).toEqual(['<p><a href="https://a.example">a</a> first</p>', '<p><a href="https://b.example">b</a></p>']);
    expect(lazyMarkdownBlocks(text).blocks.srcOffsets).toEqual([0, text.indexOf("[b]\n")]);
  });
});

describe("an HTML block of a long text past its bound", () => {
  // 300 paragraphs of about 1,000 units: more than one block is rendered with.
  const paragraphs = (word: string) => Array.from({ length: 300 }, (_, i) => `${word} ${i} ${"x".repeat(990)}\n`).join("\n");
  /** The sources the blocks are rendered from, the whole text scanned. */
  const sourcesOf = (text: string) => {
    const spans = new BlockScanner(text, undefined, { cutLongHtml: true }).scan(Infinity);
    return spans.map((span) => (span.hidden ? "" : (span.leadIn ?? "") + (span.shownOpen ? shownOpen(text.slice(span.start, span.end), span.shownOpen) : text.slice(span.start, span.end))));
  };

  it.each<[string, string, RegExp, RegExp]>([
    ["an element with no end tag, each later block in the element again", `<div align="center">\n\n${paragraphs("centred")}`, /^<div align="center">\n\ncentred 0 /, /^<div align="center">\n\ncentred \d+ /],
    ["a collapsed details, shown open", `<details><summary>s</summary>\n\n${paragraphs("inside")}\n</details>\n`, /^<details open><summary>s<\/summary>/, /^inside \d+ /],
  ])("is cut into blocks of its bound: %s", (_name, text, first, later) => {
    const sources = sourcesOf(text);
    expect(sources.length).toBeGreaterThan(2);
    expect(sources[0]).toMatch(first);
    for (const source of sources.slice(1)) expect(source).toMatch(later);
    for (const source of sources) expect(source.length).toBeLessThan(HTML_RUN_MAX_CU + 2_100);
  });

  it("of a comment leaves what lies between its opening and closing lines unrendered, however short", () => {
    const sources = sourcesOf(`a\n\n<!-- note\n\n${paragraphs("hidden")}--> shown\n\nafter\n`);
    expect([...sources.slice(0, 2), ...sources.slice(-2)]).toEqual(["a", "<!-- note", "<!--\n--> shown", "after"]);
    expect(sources.slice(2, -2).every((source) => source === "")).toBe(true);
    expect(sourcesOf("<!-- one\n\nsecret\n-->\n")).toEqual(["<!-- one", "", "<!--\n-->"]);
  });

  it("draws none of a comment's text, and the text after it", () => {
    const { blocks } = lazyMarkdownBlocks(`<!--\n\n${paragraphs("hidden")}-->\n\nafter\n`);
    for (let count = -1; count !== blocks.parts.length; ) {
      count = blocks.parts.length;
      renderLazyBlocks(blocks, 0, count);
    }
    expect(blocks.parts.join("")).toBe("<p>after</p>");
  });
});

describe("top-level blocks found from the lines", () => {
  const slices = (text: string) => splitSourceBlocks(text).map(({ start, end }) => text.slice(start, end));

  it.each<[string, string, string[]]>([
    ["raw HTML runs past blank lines to its end", "<!-- a\n\nb --> after\n\n<script>\n\nx\n</script>\nnext", ["<!-- a\n\nb --> after", "<script>\n\nx\n</script>", "next"]],
    ["a raw block ending on its first line", "<?x ?>\n\n<!-->\n\ntext", ["<?x ?>", "<!-->", "text"]],
    ["a fence closes only with its own kind and length", "````\n```\n\n~~~~\n````\n\nafter", ["````\n```\n\n~~~~\n````", "after"]],
    ["a fence indented past three spaces is code", "para\n\n    ```\n\n    x\n\nafter", ["para", "    ```\n\n    x", "after"]],
    ["a list goes on past blank lines with items and indented lines", "- a\n\n- b\n\n  more\n\n* other\n\nend", ["- a\n\n- b\n\n  more", "* other", "end"]],
    ["an indented line ends a table and starts code going on past blanks", "| a |\n|---|\n    code\n\n    more", ["| a |\n|---|", "    code\n\n    more"]],
    ["a definition's title on the next line stays with it", "[a]: /u\n\"t\"\n2) two\n\n   more", ["[a]: /u\n\"t\"", "2) two\n\n   more"]],
    ["an indented line after a definition is a paragraph's, kept with it", "[a]: /u\n\"t\"\n    text\n\nnext", ["[a]: /u\n\"t\"\n    text", "next"]],
    ["headings and breaks stand alone", "# h\ntext\n***\nmore\nTitle\n---\nnext", ["# h", "text", "***", "more\nTitle\n---", "next"]],
    ["a lone tag after a list item and then a fence: no cut to the end", "- a\n<b>\n```\n\nx\n\ny", ["- a\n<b>\n```\n\nx\n\ny"]],
    ["a lone tag after a list item: cuts again after a blank line", "- a\n<b>\ntext\n\nnext", ["- a\n<b>\ntext", "next"]],
  ])("%s", (_, text, expected) => {
    expect(slices(text)).toEqual(expected);
  });
});

describe("the blocks of a long text", () => {
  const SECTION = (n: number) => `## Scene ${n}\n\nShe walked **past** the shops.\n\n- shot ${n}.1\n- shot ${n}.2\n\n`;
  const sections = Array.from({ length: 1200 }, (_, n) => SECTION(n));
  const text = `${sections.join("")}[ref]: https://example.com/ref\n\nSee [ref].\n`;

  it("comes from the top first, the rest standing as one block until it is reached", () => {
    const blocks = markdownBlocks(text);
    const count = blocks.parts.length;
    expect(count).toBeLessThan(3 * sections.length);
    expect(blocks.tags.slice(0, 3)).toEqual(["h2", "p", "ul"]);
    expect(blocks.parts[0]).toBe("");
    expect(blocks.srcOffsets!.slice(0, 4)).toEqual([0, text.indexOf("She"), text.indexOf("- shot 0.1"), text.indexOf("## Scene 1\n")]);
    expect(blocks.srcOffsets![count - 1]).toBeGreaterThan(0);

    renderMarkdownBlocks(text, 0, 3);
    expect(blocks.parts.slice(0, 3)).toEqual(markdownBlocks(SECTION(0)).parts);
    expect(blocks.minLines[2]).toBe(2);

    renderMarkdownBlocks(text, count - 1, count);
    expect(blocks.parts.length).toBeGreaterThan(count);
  });

  it("resolves a reference near the top with a definition at the end", () => {
    const early = `[ref] first\n\n${text}`;
    renderMarkdownBlocks(early, 0, 1);
    expect(markdownBlocks(early).parts[0]).toBe('<p><a href="https://example.com/ref">ref</a> first</p>');
  });

  it("is all there once the last block is reached, with every block's offset", () => {
    const blocks = markdownBlocks(text);
    // Drawing the last block reaches the rest of the text, until there is no rest.
    for (let count = 0; count !== blocks.parts.length; ) {
      count = blocks.parts.length;
      renderMarkdownBlocks(text, count - 1, count);
    }
    const last = blocks.parts.length - 1;
    expect(blocks.parts[last]).toBe('<p>See <a href="https://example.com/ref">ref</a>.</p>');
    expect(blocks.srcOffsets![last]).toBe(text.indexOf("See [ref]"));
    expect(blocks.parts).toHaveLength(3 * sections.length + 1);
  });

  it("reaches the block after one longer than a whole step of scanning", () => {
    const quote = Array.from({ length: 2000 }, (_, n) => `> 第 ${n} 行引文`).join("\n");
    const long = `# 开头\n\n${quote}\n\n${text}`;
    // The page's lexing deadline never passes here: which blocks are found must not depend on how busy the machine is.
    const now = vi.spyOn(performance, "now").mockReturnValue(0);
    const blocks = markdownBlocks(long);
    renderMarkdownBlocks(long, 0, 3);
    now.mockRestore();
    expect(blocks.tags.slice(0, 3)).toEqual(["h1", "blockquote", "h2"]);
    expect(blocks.srcOffsets!.slice(0, 3)).toEqual([0, long.indexOf("> 第 0 行"), long.indexOf("## Scene 0")]);
  });
});
