import { blockFormIndex, blocksOfAsciiText, rawWords, summaryIndex } from "../../../test/blockIndexWriter";
import { blockCaretStart, blockContinues, blockEnd, BLOCK_INDEX_MAGIC, parseBlockIndex, textLengthCu } from "./blockIndex";
import { nextLineStartAtOrAfter } from "./lineCut";
import { blockFormTexts, emPerLine, type CutEnds } from "./windowText";
import { CUT_RUN_HEAD_CU, HtmlRunMap, joinHtmlRuns, type BlockRun } from "./htmlRuns";
import { leadScanStart, planOutsideRuns, scanLead, scanLeadInSteps } from "./runPlan";
import type { ReadLead } from "./windowForms";
import { MAX_WINDOW_BYTES, planBlockWindow, planSummaryWindow, splitSummaryText } from "./windowPlan";
import { utf8Length, type TextEncoding } from "./textEncoding";

const cutEndMap = (): CutEnds & { ends: Map<number, number> } => {
  const ends = new Map<number, number>();
  return { ends, get: (b) => ends.get(b), set: (b, e) => void ends.set(b, e) };
};

describe("reading a block index", () => {
  it.each<[string, unknown, string]>([
    ["text instead of bytes", "BLK2", "块索引不是二进制负载"],
    ["23 bytes", new ArrayBuffer(23), "块索引头部不完整"],
    ["another magic", rawWords([0x12345678, 9, 0, 0, 0, 0]), "块索引魔数不匹配"],
    ["7 fields per block", rawWords([BLOCK_INDEX_MAGIC, 7, 0, 0, 0, 0]), "块索引字段数异常: 7"],
    ["count 3 in 30 words", rawWords([BLOCK_INDEX_MAGIC, 9, 3, 0, 0, 0, ...new Array(24).fill(0)]), "块索引被截断"],
    ["a length that is no whole number of words", new Uint8Array([...new Uint8Array(summaryIndex(1, 1, 1)), 0]).buffer, "块索引被截断"],
  ])("refuses %s", (_name, bytes, message) => {
    expect(() => parseBlockIndex(bytes)).toThrow(message);
  });

  it("accepts a summary of 24 bytes with any count, as slices without starts", () => {
    const index = parseBlockIndex(summaryIndex(2_000_000, 50_000_000, 49_000_000, 1000));
    expect(index).toMatchObject({ summary: true, count: 2_000_000, totalBytes: 50_000_000 });
    expect([textLengthCu(index), blockCaretStart(index, 5), blockContinues(index, 5)]).toEqual([49_000_000, 0, false]);
  });

  it("reads block entries in place, clamping a caret's block", () => {
    const index = parseBlockIndex(blockFormIndex(blocksOfAsciiText([{ length: 10 }, { length: 5, cut: true }, { length: 7 }])));
    expect(textLengthCu(index)).toBe(22);
    expect([blockCaretStart(index, 1), blockCaretStart(index, 99), blockCaretStart(index, -3)]).toEqual([10, 15, 0]);
    expect([blockContinues(index, 1), blockContinues(index, 2), blockContinues(index, 3)]).toEqual([true, false, false]);
  });
});

describe("windows", () => {
  it("load the visible block with four around it in one read", () => {
    const index = parseBlockIndex(blockFormIndex(blocksOfAsciiText(new Array(10_000).fill({ length: 100 }))));
    expect(planBlockWindow(index, 500, 500)).toEqual({ from: 496, to: 505, byteStart: 49_600, byteLen: 900 });
  });

  it("never read more than 4 MiB", () => {
    const big = 1024 * 1024;
    const index = parseBlockIndex(blockFormIndex(blocksOfAsciiText(new Array(8).fill({ length: big }))));
    expect(planBlockWindow(index, 1, 6)).toEqual({ from: 1, to: 5, byteStart: big, byteLen: MAX_WINDOW_BYTES });
    const grown = planBlockWindow(index, 2, 3);
    expect(grown.byteLen).toBeLessThanOrEqual(MAX_WINDOW_BYTES);
    expect([grown.from, grown.to]).toEqual([2, 6]);
  });

  it("of a summary give each line to the slice holding its first byte", () => {
    const index = parseBlockIndex(summaryIndex(4, 40, 40));
    const plan = planSummaryWindow(index, 1, 1);
    expect(plan).toEqual({ from: 0, to: 4, byteStart: 0, byteLen: 40 });
    const text = "aaaaaaaa\nbbbbbbbbbbbbbbbb\ncc\ndddddddddddd";
    expect(splitSummaryText(index, plan, text)).toEqual(["aaaaaaaa\nbbbbbbbbbbbbbbbb\n", "", "cc\ndddddddddddd", ""]);
  });

  it.each<[TextEncoding, string, string[]]>([
    ["utf-8", "\uFEFFaaaaa\nbbbbbbbbbbbbbbbb\ncc\ndddddddddddd", ["aaaaa\nbbbbbbbbbbbbbbbb\n", "", "cc\ndddddddddddd", ""]],
    ["utf-16le", "\uFEFFaaa\nbbbbbbbbbbb\ncc\nd", ["aaa\n", "bbbbbbbbbbb\n", "", "cc\nd"]],
  ])("of a summary in %s leave out the mark opening the file and place lines by its bytes", (encoding, text, blocks) => {
    const index = parseBlockIndex(summaryIndex(4, 40, 40));
    expect(splitSummaryText(index, planSummaryWindow(index, 1, 1), text, encoding)).toEqual(blocks);
  });

  it.each([
    ["a", 1],
    ["é", 2],
    ["中", 3],
    ["😀", 4],
  ])("count %s as %i UTF-8 bytes", (text, bytes) => {
    expect(utf8Length(text)).toBe(bytes);
  });
});

describe("a paragraph cut mid-line", () => {
  // 10 ems per line: "aaaa bbbb " is 4*0.514*2+0.27*2 ≈ 4.65 ems, so words wrap at spaces.
  const words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho";

  it("ends at a full visual line, and the next block starts there", () => {
    const cut = 30; // inside "epsilon"
    const index = parseBlockIndex(blockFormIndex(blocksOfAsciiText([{ length: cut, cut: true }, { length: words.length - cut }])));
    const plan = { from: 0, to: 2, byteStart: 0, byteLen: words.length };
    const ends = cutEndMap();
    const { starts, texts } = blockFormTexts(index, plan, words, ends, 10);
    expect(texts[0]!.endsWith(" ")).toBe(true);
    expect(texts[0]!.length).toBeGreaterThanOrEqual(cut);
    expect(starts[1]).toBe(texts[0]!.length);
    expect(texts.join("")).toBe(words);
    expect(ends.ends.get(0)).toBe(texts[0]!.length);
  });

  it("finds a line start only within reach", () => {
    // Ten x to a line.
    expect(nextLineStartAtOrAfter("x".repeat(50), 0, 25, 50, 5.2)).toBe(30);
    expect(nextLineStartAtOrAfter("x".repeat(50), 0, 25, 28, 5.2)).toBeNull();
    expect(nextLineStartAtOrAfter("ab\ncd", 0, 1, 5, 100)).toBe(3);
    expect(nextLineStartAtOrAfter("ab\rcd", 0, 1, 5, 100)).toBe(3);
    expect(nextLineStartAtOrAfter("ab\r\ncd", 0, 1, 6, 100)).toBe(4);
  });

  it("lays out no lines without a width", () => {
    expect([emPerLine(0.5, 12), emPerLine(100, 0), emPerLine(12.5, 12)]).toEqual([0, 0, 1]);
  });
});

describe("the blocks an HTML block runs through", () => {
  /** The blocks a text is cut into at its blank lines. */
  function blankLineBlocks(text: string) {
    const found = [...text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)];
    return { starts: found.map((m) => m.index), texts: found.map((m) => m[0]) };
  }

  it.each<[string, string, [number, number][], number | null]>([
    ["a comment closed on its own line", "<!-- note -->\n\nafter\n", [], null],
    ["nested details, up to the outer end tag", "<details>\n\n<details>\n\nx\n\n</details>\n\ny\n\n</DETAILS>\n\nz\n", [[0, 5]], null],
    ["a pre element holding blank lines", "<pre>\na\n\nb\n</pre>\n\nc\n", [[0, 1]], null],
    ["markup inside a fence", "```\n<!--\n\n```\n\nb\n", [], null],
    ["markup indented as code", "    <!--\n\nb\n", [], null],
    ["a details not ended in the window", "a\n\n<details>\n\nb\n\nc\n", [[1, 3]], 1],
  ])("%s", (_name, text, runs, openFrom) => {
    const blocks = blankLineBlocks(text);
    const joined = joinHtmlRuns(text, 0, 0, blocks);
    expect(joined.runs).toEqual(runs);
    expect(joined.openFrom).toBe(openFrom);
    for (const [first, last] of runs) {
      expect(joined.texts[first]).toBe(text.slice(blocks.starts[first], blocks.starts[last]! + blocks.texts[last]!.length));
      expect(joined.texts.slice(first + 1, last + 1).every((t) => t === "")).toBe(true);
    }
  });

  it.each<[string, string, string[], boolean]>([
    ["a comment that interrupts a paragraph", "text\n<!--\n\nsecret -->\n\nafter\n", ["text\n<!--\n", "<!--\nsecret -->\n", "after\n"], false],
    ["a script not ended in the window", "a\n\n<script>\n\nlet b\n\nlet c\n", ["a\n", "<script>\n", "", ""], true],
  ])("never joins %s: each later block opens it again, and draws nothing while it goes on", (_name, text, texts, goesOn) => {
    const joined = joinHtmlRuns(text, 0, 0, blankLineBlocks(text));
    expect(joined.texts).toEqual(texts);
    expect(joined.runs).toEqual([]);
    expect(joined.openFrom).toBeNull();
    expect(joined.openAfter !== null).toBe(goesOn);
  });
});

describe("an HTML run longer than one block may hold", () => {
  /** The blocks a text is cut into at its blank lines. */
  function blankLineBlocks(text: string) {
    const found = [...text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)];
    return { starts: found.map((m) => m.index), texts: found.map((m) => m[0]) };
  }
  // 200 paragraphs of 1,000 units: more than a run is joined up to.
  const paragraphs = (word: string) => Array.from({ length: 200 }, (_, i) => `${word} ${i} ${"x".repeat(990)}\n`).join("\n");

  it.each<[string, string, RegExp, (text: string) => boolean]>([
    ["an element with no end tag: its later blocks each in the element again", `<div align="center">\n\n${paragraphs("centred")}`, /^<div align="center">/, (t) => t.startsWith('<div align="center">\n\ncentred ')],
    ["a collapsed details: the part joined shown open, its later blocks as they are", `<details><summary>s</summary>\n\n${paragraphs("inside")}\n</details>\n\nafter\n`, /^<details open><summary>s<\/summary>/, (t) => /^(inside \d+ x+\n|<\/details>\n|after\n)$/.test(t)],
  ])("%s", (_name, text, joinedStart, drawnApart) => {
    const blocks = blankLineBlocks(text);
    const joined = joinHtmlRuns(text, 0, 0, blocks);
    const [[first, last]] = joined.runs as [BlockRun];
    expect(first).toBe(0);
    expect(joined.texts[0]).toMatch(joinedStart);
    // Drawn apart anyway, it joins only a head no longer than the index makes an ordinary block (a
    // paragraph of it at most), which renders and is laid out as quickly.
    expect(joined.texts[0]!.length).toBeLessThanOrEqual(CUT_RUN_HEAD_CU + " open".length);
    expect(joined.texts[0]!.length).toBeLessThanOrEqual(2 * 1024 + " open".length);
    expect(joined.texts.slice(1, last + 1).every((t) => t === "")).toBe(true);
    const apart = joined.texts.slice(last + 1);
    expect(apart.filter((t) => !drawnApart(t))).toEqual([]);
    expect(joined.apart[0]!.first).toBe(last + 1);
  });

  it("of a comment draws nothing up to the block with its end, which opens it again", () => {
    const text = `<!--\n\n${paragraphs("hidden")}-->\nshown\n\nafter\n`;
    const joined = joinHtmlRuns(text, 0, 0, blankLineBlocks(text));
    expect(joined.texts.filter((t) => t !== "")).toEqual(["<!--\n", `<!--\nhidden 199 ${"x".repeat(990)}\n-->\nshown\n`, "after\n"]);
    expect(joined.apart).toEqual([{ first: 1, last: 200, open: expect.objectContaining({ element: null }) }]);
  });

  it("goes on drawing apart from where an earlier scan stopped inside it", () => {
    const text = `<!--\n\n${paragraphs("hidden")}-->\n\nafter\n`;
    const blocks = blankLineBlocks(text);
    const earlier = joinHtmlRuns(text, 0, 0, blocks);
    const open = earlier.apart.find((span) => span.first <= 150 && 150 <= span.last)!.open;
    const later = { starts: blocks.starts.slice(150), texts: blocks.texts.slice(150) };
    const joined = joinHtmlRuns(text.slice(later.starts[0]), later.starts[0]!, 150, later, open);
    expect(joined.texts.filter((t) => t !== "")).toEqual([`<!--\nhidden 199 ${"x".repeat(990)}\n-->\n`, "after\n"]);
    expect(joined.openFrom).toBeNull();
    expect(joined.openAfter).toBeNull();
  });

  it("says a run drawn apart goes on after the last block", () => {
    const text = `<div>\n\n${paragraphs("inside")}`;
    const joined = joinHtmlRuns(text, 0, 0, blankLineBlocks(text));
    expect(joined.openFrom).toBeNull();
    expect(joined.openAfter?.element?.leadIn).toBe("<div>\n\n");
  });
});

describe("where a window starts around HTML runs", () => {
  // 100,000 blocks of 100 bytes: more than one read reaches back over.
  const hundreds = new Array(100_000).fill({ length: 100 });
  const index = parseBlockIndex(blockFormIndex(blocksOfAsciiText(hundreds)));
  const mapOf = (scans: [number, number, BlockRun[]][]) => {
    const runs = new HtmlRunMap();
    for (const [first, last, found] of scans) runs.record(first, last, found);
    return runs;
  };

  it.each<[string, [number, number, BlockRun[]][], number, boolean?]>([
    // The plan of blocks 50,000 to 50,008 ends at byte 5,001,300; 4 MiB before it lies in block 8,069.
    ["as far back as one read holds with the window", [], 8_070],
    ["past the later pieces of a cut block, which start inside a line", [], 8_072, true],
    ["from the last block scanned, outside runs", [[40_000, 45_000, []]], 45_000],
    ["from the first block of a run open at the end of a scan", [[40_000, 45_000, [[44_990, 45_000]]]], 44_990],
    ["as far back as one read holds when that run began before", [[8_000, 9_000, [[8_050, 9_000]]]], 8_070],
  ])("the text before a window is scanned %s", (_name, scans, start, cut = false) => {
    const pieces = cut ? hundreds.map((piece, block) => ({ ...piece, cut: block === 8_069 || block === 8_070 })) : hundreds;
    const cutIndex = parseBlockIndex(blockFormIndex(blocksOfAsciiText(pieces)));
    const plan = planBlockWindow(cutIndex, 50_000, 50_008);
    expect(leadScanStart(cutIndex, mapOf(scans), plan, 50_000)).toBe(start);
    expect(blockEnd(cutIndex, plan.to - 1) - 100 * start).toBeLessThanOrEqual(MAX_WINDOW_BYTES);
  });

  it("the text before a window is scanned from the block holding its first markup, which a fence may hold", () => {
    const text = "plain\n\n```\n<!--\n```\n\nafter\n\n<!--\n\nx\n\n-->\n\n<details>\n\nin\n";
    const found = [...text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)];
    const blocks = { starts: found.map((m) => 100 + m.index), texts: found.map((m) => m[0]) };
    const runs = new HtmlRunMap();
    scanLead(runs, 10, 18, { text, base: 100, blocks });
    // Blocks 10 to 17: plain, the fence, after, the comment's three (each drawn apart), the details
    // and "in"; 18 is in the details.
    expect(Array.from({ length: 9 }, (_, at) => runs.runStartOf(10 + at))).toEqual([10, 11, 12, 13, 14, 15, 16, 16, 16]);
    expect([13, 14, 15].map((block) => runs.openAt(block)?.raw?.leadIn ?? null)).toEqual([null, "<!--\n", "<!--\n"]);
  });

  it("the text before a window is scanned a step at a time, finding what one scan finds", async () => {
    // A details joined across the first step's end, a comment drawn apart across the second's.
    const text = [
      ...Array.from({ length: 2040 }, (_, i) => `before ${i}`),
      "<details>",
      ...Array.from({ length: 20 }, (_, i) => `inside ${i}`),
      "</details>",
      ...Array.from({ length: 1980 }, (_, i) => `between ${i}`),
      "<!--",
      ...Array.from({ length: 100 }, (_, i) => `hidden ${i}`),
      "-->",
      "after",
    ].join("\n\n");
    const found = [...text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)];
    const blocks = { starts: found.map((m) => m.index), texts: found.map((m) => m[0]) };
    const lead: ReadLead = {
      blocks: (from, to) => ({ text: text.slice(blocks.starts[from], blocks.starts[to - 1]! + blocks.texts[to - 1]!.length), base: blocks.starts[from]!, blocks: { starts: blocks.starts.slice(from, to), texts: blocks.texts.slice(from, to) } }),
      window: () => ({ starts: [], texts: [], runs: [], apart: [], openFrom: null, openAfter: null }),
    };
    const [whole, stepped] = [new HtmlRunMap(), new HtmlRunMap()];
    const first = found.length - 1;
    scanLead(whole, 0, first, lead.blocks(0, first));
    let pauses = 0;
    await scanLeadInSteps(stepped, 0, first, lead, async () => void pauses++);
    expect(pauses).toBeGreaterThan(0);
    const starts = (runs: HtmlRunMap) => Array.from({ length: found.length }, (_, block) => [runs.runStartOf(block), runs.openAt(block)?.raw?.leadIn ?? null]);
    expect(starts(stepped)).toEqual(starts(whole));
  });

  it("the text before a window inside a stray tag is passed over up to its next tag", async () => {
    // Past the join bound in its first 1,100 blocks: its blocks are drawn apart, each inside the div.
    const long = Array.from({ length: 1_100 }, (_, i) => `inside ${i} ${"x".repeat(120)}`);
    const short = Array.from({ length: 4_200 }, (_, i) => `inside ${i}`);
    const text = ["<div>", ...long, ...short, "</div>", "after"].join("\n\n");
    const found = [...text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)];
    const blocks = { starts: found.map((m) => m.index), texts: found.map((m) => m[0]) };
    const lead: ReadLead = {
      blocks: (from, to) => ({ text: text.slice(blocks.starts[from], blocks.starts[to - 1]! + blocks.texts[to - 1]!.length), base: blocks.starts[from]!, blocks: { starts: blocks.starts.slice(from, to), texts: blocks.texts.slice(from, to) } }),
      window: () => ({ starts: [], texts: [], runs: [], apart: [], openFrom: null, openAfter: null }),
    };
    const first = found.length - 1;
    // The first window left the div open after its blocks; a jump to the last block scans on from there.
    const runs = new HtmlRunMap();
    scanLead(runs, 0, 1_101, lead.blocks(0, 1_101));
    let pauses = 0;
    await scanLeadInSteps(runs, 1_101, first, lead, async () => void pauses++);
    const inDiv = (block: number) => runs.openAt(block)?.element?.leadIn ?? null;
    expect([inDiv(1_101), inDiv(3_000), inDiv(first - 2), inDiv(first - 1), inDiv(first)]).toEqual(["<div>\n\n", "<div>\n\n", "<div>\n\n", "<div>\n\n", null]);
    // Only the step holding the end tag was scanned: the page was not held for the others.
    expect(pauses).toBe(0);
  });

  it.each<[string, [number, number, BlockRun[]][], number, number]>([
    ["at the first block of the run the view starts in, with no margin", [[100, 200, [[150, 200]]]], 180, 150],
    ["at the view when that run began more than a read before", [[0, 50_000, [[1_000, 50_000]]]], 49_000, 49_000],
    ["after the last block of a run that ends before the view", [[100, 200, [[150, 160]]]], 163, 161],
    ["at the view when the blocks before were not scanned", [[163, 170, []]], 163, 163],
    ["four blocks before the view outside runs", [[100, 200, []]], 163, 159],
  ])("a window starts %s", (_name, scans, first, from) => {
    const plan = planOutsideRuns(index, mapOf(scans), planBlockWindow(index, first, first + 5), first, first + 5);
    expect(plan.from).toBe(from);
    expect(plan.to).toBeGreaterThan(first + 5);
    expect(plan.byteStart).toBe(100 * from);
  });
});
