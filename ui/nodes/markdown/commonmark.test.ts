// @vitest-environment jsdom
// A long text rendered block by block shows what the whole text rendered at once shows, example by
// example of CommonMark 0.31.2.
import { COMMONMARK_EXAMPLES, drawnHtml } from "../../test/commonmarkExamples";
import { splitSourceBlocks } from "./blockSplit";
import { lazyMarkdownBlocks, renderLazyBlocks } from "./lazyBlocks";
import { renderMarkdown } from "./render";

/** Examples whose blocks still differ from the whole text, and why. */
const KNOWN_DIFFERENCES: Record<number, string> = {};

function blockByBlock(text: string): string {
  const { blocks } = lazyMarkdownBlocks(text);
  for (let count = -1; count !== blocks.parts.length; ) {
    count = blocks.parts.length;
    renderLazyBlocks(blocks, 0, count);
  }
  return blocks.parts.join("");
}

// An example of one block renders as the whole text does.
const SPLIT = COMMONMARK_EXAMPLES.filter(({ markdown }) => splitSourceBlocks(markdown).length > 1);

describe("CommonMark examples rendered block by block", () => {
  it.each(SPLIT.filter(({ number }) => !(number in KNOWN_DIFFERENCES)).map((example) => [example.number, example.markdown] as const))(
    "example %i shows what the whole text shows",
    (_number, markdown) => {
      expect(drawnHtml(blockByBlock(markdown))).toBe(drawnHtml(renderMarkdown(markdown)));
    },
  );

  it.each(Object.keys(KNOWN_DIFFERENCES).map(Number))("example %i is still known to differ", (number) => {
    const { markdown } = COMMONMARK_EXAMPLES.find((example) => example.number === number)!;
    expect(drawnHtml(blockByBlock(markdown))).not.toBe(drawnHtml(renderMarkdown(markdown)));
  });
});
