import { blockFormIndex, blocksOfAsciiText, rawWords, summaryIndex } from "../../../test/blockIndexWriter";
import { blockCaretStart, blockContinues, blockEnd, BLOCK_INDEX_MAGIC, parseBlockIndex, textLengthCu } from "./blockIndex";
import { nextLineStartAtOrAfter } from "./lineCut";
import { blockFormTexts, emPerLine, type CutEnds } from "./windowText";
import { HtmlRunMap, joinHtmlRuns, type BlockRun } from "./htmlRuns";
import { leadScanStart, planOutsideRuns, scanLead } from "./runPlan";
import { MAX_WINDOW_BYTES, planBlockWindow, planSummaryWindow, splitSummaryText } from "./windowPlan";
import { encodeText, encodingOfHead, utf8Length, type TextEncoding } from "./textEncoding";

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
  });

  it("lays out no lines without a width", () => {
    expect([emPerLine(0.5, 12), emPerLine(100, 0), emPerLine(12.5, 12)]).toEqual([0, 0, 1]);
  });
});

describe("a stored text's encoding", () => {
  it.each<[string, number[], boolean, TextEncoding]>([
    ["UTF-16 by its mark", [0xff, 0xfe, 0x23, 0x00], true, "utf-16le"],
    ["UTF-16 of the other byte order", [0xfe, 0xff, 0x00, 0x23], true, "utf-16be"],
    ["UTF-8 with its mark", [0xef, 0xbb, 0xbf, 0x23], true, "utf-8"],
    ["UTF-8 whose head ends inside a character", [0x23, 0xe4, 0xb8], false, "utf-8"],
    ["a whole file ending inside a character", [0x23, 0xe4, 0xb8], true, "other"],
    ["GBK", [0x23, 0x20, 0xb5, 0xda, 0xd2, 0xbb], true, "other"],
    ["UTF-16 of ASCII without a mark", [0x23, 0x00, 0x20, 0x00, 0x78, 0x00], true, "utf-16le"],
    ["UTF-16 of ASCII without a mark, the other byte order", [0x00, 0x23, 0x00, 0x20, 0x00, 0x78], true, "utf-16be"],
    // 一 (a NUL on the other side), then ten lines of 中标题.
    ["UTF-16 of CJK lines without a mark", [0x00, 0x4e, ...Array(10).fill([0x2d, 0x4e, 0x87, 0x68, 0x98, 0x98, 0x0a, 0x00]).flat()], true, "utf-16le"],
    ["UTF-8 with one NUL in a long text", [...Array(200).fill(0x61), 0x00, ...Array(200).fill(0x62)], true, "utf-8"],
    ["NULs on both sides", [0x00, 0x00, 0x01, 0x00, 0x00, 0x02], true, "utf-8"],
  ])("is told from its head: %s", (_name, head, whole, encoding) => {
    expect(encodingOfHead(new Uint8Array(head), whole)).toBe(encoding);
  });

  it("is kept when the text is written back, a UTF-16 text's mark first", async () => {
    expect([...(await encodeText("a中", "utf-16le"))]).toEqual([0xff, 0xfe, 0x61, 0x00, 0x2d, 0x4e]);
    expect([...(await encodeText("\uFEFFa", "utf-16be"))]).toEqual([0xfe, 0xff, 0x00, 0x61]);
    expect([...(await encodeText("\uFEFFa", "utf-8"))]).toEqual([0xef, 0xbb, 0xbf, 0x61]);
  });
});

describe("the blocks an HTML block runs through", () => {
  /** The blocks a text is cut into at its blank lines. */
  function blankLineBlocks(text: string) {
    const found = [...text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)];
    return { starts: found.map((m) => m.index), texts: found.map((m) => m[0]) };
  }

  it.each<[string, string, [number, number][], number | null]>([
    ["a comment that interrupts a paragraph", "text\n<!--\n\nsecret -->\n\nafter\n", [[0, 1]], null],
    ["a comment closed on its own line", "<!-- note -->\n\nafter\n", [], null],
    ["nested details, up to the outer end tag", "<details>\n\n<details>\n\nx\n\n</details>\n\ny\n\n</DETAILS>\n\nz\n", [[0, 5]], null],
    ["a pre element holding blank lines", "<pre>\na\n\nb\n</pre>\n\nc\n", [[0, 1]], null],
    ["markup inside a fence", "```\n<!--\n\n```\n\nb\n", [], null],
    ["markup indented as code", "    <!--\n\nb\n", [], null],
    ["a script not ended in the window", "a\n\n<script>\n\nlet b\n\nlet c\n", [[1, 3]], 1],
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
    // Blocks 10 to 17: plain, the fence, after, the comment's three, the details and "in"; 18 is in the details.
    expect(Array.from({ length: 9 }, (_, at) => runs.runStartOf(10 + at))).toEqual([10, 11, 12, 13, 13, 13, 16, 16, 16]);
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
