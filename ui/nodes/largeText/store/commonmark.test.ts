// @vitest-environment jsdom
// A stored text, read and rendered block by block through its index, shows what the whole text
// rendered at once shows, for the HTML examples of CommonMark 0.31.2 that span blank
// lines (its other examples are the other block kinds' and the links').
import { blockFormIndex, type BlockSpec } from "../../../test/blockIndexWriter";
import { COMMONMARK_EXAMPLES, drawnHtml, spansBlankLines } from "../../../test/commonmarkExamples";
import { renderMarkdown } from "../../markdown";
import { createLargeTextService, displayKey } from "./largeTextService";

const layout = { contentWidth: 400, fontSize: 12 };
const settle = () => new Promise((r) => setTimeout(r, 0));

/** Blocks as the index cuts an ASCII text: at blank lines, but an indented line goes on with the block before. */
function indexBlocks(text: string): BlockSpec[] {
  const blocks: BlockSpec[] = [];
  for (const line of text.matchAll(/[^\n]*\n|[^\n]+$/g)) {
    if (/^[ \t]*\n?$/.test(line[0])) continue;
    const previous = blocks[blocks.length - 1];
    if (previous && (previous.byteStart + previous.byteLen === line.index || /^(?: {4}|\t)/.test(line[0]))) {
      previous.byteLen = previous.cuLen = line.index + line[0].length - previous.byteStart;
    } else {
      blocks.push({ byteStart: line.index, byteLen: line[0].length, cuStart: line.index, cuLen: line[0].length });
    }
  }
  return blocks;
}

async function storedHtml(text: string): Promise<string> {
  const blocks = indexBlocks(text);
  const service = createLargeTextService(
    { blockIndex: async () => blockFormIndex(blocks), readRange: async (_path, start, len) => text.slice(start, start + len) },
    (part) => renderMarkdown(part),
  );
  const key = displayKey("m", layout);
  service.use({ md5: "m", path: "/p", layout });
  await settle();
  service.requestWindow(key, 0, blocks.length - 1);
  await vi.waitFor(() => expect(service.isLoaded(key, 0)).toBe(true));
  return blocks.map((_, block) => service.htmlAt(key, block) ?? "").join("");
}

const HTML_OVER_BLANK_LINES = COMMONMARK_EXAMPLES.filter(({ section, markdown }) => (section === "HTML blocks" || section === "Raw HTML") && spansBlankLines(markdown));

describe("CommonMark examples with HTML over blank lines, in a stored text", () => {
  it.each(HTML_OVER_BLANK_LINES.map((example) => [example.number, example.markdown] as const))("example %i shows what the whole text shows", async (_number, markdown) => {
    expect(drawnHtml(await storedHtml(markdown))).toBe(drawnHtml(renderMarkdown(markdown)));
  });
});
