/**
 * Text figures that Node can measure without a page: lexing 1 MB of Markdown, and what the page
 * does with the block index of a 1,000,000-block text between its answer and the first window, and
 * on a scroll-bar jump. Run with `npx vitest bench --run bench/text.bench.ts` from ui/. Sanitising,
 * block metrics and drawing need the page's own engine (under jsdom a 1 MB text takes minutes), so
 * the whole render of a 1 MB text node and the 1 GiB figures come from bench/large_text_bench.sh,
 * which runs the application. Each figure here is printed with its budget and a ratio against a
 * baseline measured in the same run on the same data.
 */

import { Lexer } from "marked";
import { bench, describe } from "vitest";
import { parseBlockIndex, type BlockIndex } from "../nodes/largeText/model/blockIndex";
import { blockEstimator } from "../nodes/largeText/model/blockHeights";
import { createIndexedSizes } from "../nodes/largeText/model/blockSizes";
import { HtmlRunMap } from "../nodes/largeText/model/htmlRuns";
import { leadScanStart, planOutsideRuns, scanLead } from "../nodes/largeText/model/runPlan";
import { blockWindowForm } from "../nodes/largeText/model/windowForms";
import { planBlockWindow, planFrom } from "../nodes/largeText/model/windowPlan";
import { lexMarkdown } from "../nodes/markdown/lexer";
import { blockFormIndex, blocksOfAsciiText } from "../test/blockIndexWriter";
import { createReport, timeMedian } from "./figures";

const report = createReport();
const OPTIONS = { gfm: true, breaks: false };

// A screenplay scene of every block kind the renderer meets, numbered and repeated to 1 MB.
const SCENE = `## 第 N 场：夜，车站

She walked past the closed shops and stopped at the station. **雨夜**，_街道_空无一人。
The clock said N minutes past midnight; nobody had written anything down.

- 镜头 N.1：远景，雨
- 镜头 N.2：[参考](https://example.com/scene/N)

> 她停下来，看着空荡荡的站台。

\`\`\`text
CUT TO: N
\`\`\`

| 镜头 | 时长 |
|---|---|
| N | 3 s |

`;
const MEGABYTE_TEXT = Array.from({ length: Math.ceil(1_000_000 / SCENE.length) }, (_, n) => SCENE.replaceAll("N", String(n))).join("");

const lexMs = timeMedian(5, () => lexMarkdown(MEGABYTE_TEXT, OPTIONS));
const libraryLexMs = timeMedian(5, () => Lexer.lex(MEGABYTE_TEXT, OPTIONS));
report.figure("lex 1 MB of Markdown (part of the render)", lexMs, "ms", 200, "the library's own lexer", libraryLexMs);

// A 1,000,000-block index: paragraphs of 1,000 to 2,000 bytes, every third one cut.
const BLOCKS = 1_000_000;
const indexBytes = blockFormIndex(blocksOfAsciiText(Array.from({ length: BLOCKS }, (_, i) => ({ length: 1000 + ((i * 7919) % 1000), cut: i % 3 === 0 }))));
const layout = { contentWidth: 608, fontSize: 13 };

function firstScreenWork(): { index: BlockIndex; top: number } {
  const index = parseBlockIndex(indexBytes);
  const sizes = createIndexedSizes(index.count, blockEstimator(index, layout));
  const plan = planBlockWindow(index, 0, sizes.blockAt(760));
  return { index, top: plan.from };
}
// Baseline: one pass over the same words, summing the byte lengths.
function wordPass(): number {
  const words = new Uint32Array(indexBytes);
  let sum = 0;
  for (let at = 6 + 1; at < words.length; at += 9) sum += words[at]!;
  return sum;
}
const firstScreenMs = timeMedian(5, () => firstScreenWork());
const wordPassMs = timeMedian(5, () => wordPass());
report.figure("index answer to first window, 1,000,000 blocks", firstScreenMs, "ms", 1000, "one pass over the index", wordPassMs);

// A jump: the blocks at 10 %, 50 %, 90 % and the end, and the window to read for each.
const { index } = firstScreenWork();
const sizes = createIndexedSizes(index.count, blockEstimator(index, layout));
const jumps = [0.1, 0.5, 0.9, 1].map((fraction) => fraction * sizes.total());
const jumpMs = timeMedian(101, () => {
  for (const top of jumps) planBlockWindow(index, sizes.blockAt(top), sizes.blockAt(top + 760));
});
const prefix = new Float64Array(BLOCKS + 1);
for (let block = 0; block < BLOCKS; block++) prefix[block + 1] = prefix[block]! + sizes.sizeOf(block);
const searchMs = timeMedian(101, () => {
  for (const top of jumps) {
    let low = 0;
    let high = BLOCKS;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (prefix[middle]! <= top) low = middle;
      else high = middle - 1;
    }
  }
});
report.figure("four jumps: blocks and windows, 1,000,000", jumpMs, "ms", 100, "binary search of prefix sums", searchMs);

// A jump into a 5 MB text of short paragraphs: the page's work on the window and the 4 MiB read
// before it, which tells whether an HTML block is open at the window's start, against the window alone.
const PARAGRAPH = "她停下来，看着空荡荡的站台。The clock said midnight.\n\n";
const jumpText = (markup: string) => `${PARAGRAPH.repeat(Math.ceil(5_000_000 / PARAGRAPH.length))}${markup}\n\n${PARAGRAPH.repeat(100)}`;
function jumpOf(text: string) {
  const pieces = text.split(/(?<=\n\n)/).map((paragraph) => ({ length: paragraph.length }));
  return { text, index: parseBlockIndex(blockFormIndex(blocksOfAsciiText(pieces))) };
}
function jumpWork({ text, index: jumpIndex }: ReturnType<typeof jumpOf>, withLead: boolean): void {
  const first = jumpIndex.count - 20;
  const form = blockWindowForm(jumpIndex, { get: () => undefined, set: () => undefined }, 40);
  const planned = planBlockWindow(jumpIndex, first, first + 10);
  if (!withLead) {
    form.join(planned, text.slice(planned.byteStart, planned.byteStart + planned.byteLen), null);
    return;
  }
  const runs = new HtmlRunMap();
  const start = leadScanStart(jumpIndex, runs, planned, first);
  const leadPlan = planFrom(jumpIndex, planned, start);
  const lead = form.lead(leadPlan, text.slice(leadPlan.byteStart, leadPlan.byteStart + leadPlan.byteLen));
  scanLead(runs, start, first, lead.blocks(start, first));
  lead.window(planOutsideRuns(jumpIndex, runs, planned, first, first + 10), null);
}
// The indexes are built apart: the figures are the page's steps after the read.
const plainJump = jumpOf(jumpText(""));
const markedJump = jumpOf(jumpText("<!-- a note -->"));
const windowAloneMs = timeMedian(21, () => jumpWork(plainJump, false));
report.figure("a jump's window with 4 MiB before it, no markup", timeMedian(21, () => jumpWork(plainJump, true)), "ms", 50, "the window alone", windowAloneMs);
report.figure("a jump's window with 4 MiB before it, markup scanned", timeMedian(5, () => jumpWork(markedJump, true)), "ms", 1000, "the window alone", windowAloneMs);

report.print("text figures (median)");

describe("text", () => {
  bench("lex 1 MB of Markdown", () => {
    lexMarkdown(MEGABYTE_TEXT, OPTIONS);
  });
  bench("index answer to first window, 1,000,000 blocks", () => {
    firstScreenWork();
  });
});
