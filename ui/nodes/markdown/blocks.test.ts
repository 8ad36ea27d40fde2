// @vitest-environment jsdom
import { charEmWidth, countedBlockEmWidth } from "./charWidth";
import { blockHeightEstimate, type BlockShape } from "./heightEstimate";
import { markdownBlocks } from "./render";
import { SizedLruCache } from "./renderCache";

describe("character widths", () => {
  it.each([
    ["中", 1],
    ["가", 1],
    ["Ａ", 1],
    ["—", 1],
    ["…", 1],
    [" ", 0.27],
    ["7", 0.57],
    ["Q", 0.652],
    ["q", 0.514],
    [",", 0.227],
    ["{", 0.341],
    ["\t", 0],
    ["\u007f", 0],
    ["é", 0.562],
    ["#", 0.562],
    ["\u0080", 0.562],
    ["\u10ff", 0.562],
    ["\u1100", 1],
    ["\ua4cf", 1],
    ["\ua4d0", 0.562],
    ["\uffe6", 1],
    ["\uffe7", 0.562],
  ])("%j is %f em", (char, width) => {
    expect(charEmWidth(char.charCodeAt(0))).toBe(width);
  });

  it("counts a block known by counts alone, never below zero", () => {
    expect(countedBlockEmWidth(10, 3)).toBeCloseTo(8.5);
    expect(countedBlockEmWidth(-5, 2)).toBe(2);
  });
});

describe("height estimates", () => {
  const layout = { contentWidth: 400, fontSize: 12 };
  const shape = (tag: string, over: Partial<BlockShape> = {}): BlockShape => ({ tag, emWidth: 10, breaks: 0, minLines: 0, itemWidths: null, ...over });

  it.each<[string, BlockShape, object, number]>([
    ["an empty paragraph is its fixed pixels", shape("p", { emWidth: 0 }), {}, 4],
    ["a continued empty paragraph is nothing", shape("p", { emWidth: 0 }), { continued: true }, 0],
    ["one line of text", shape("p"), {}, Math.ceil(4 + 12 * 1.6)],
    ["a line that wraps once (33 ems per line)", shape("p", { emWidth: 40 }), {}, Math.ceil(4 + 2 * 12 * 1.6)],
    ["a heading uses its own size", shape("h1"), {}, Math.ceil(8 + 14 * 1.3)],
    ["a table of three rows has three lines and 6 px more each", shape("table", { minLines: 3, itemWidths: [1, 1, 1] }), {}, Math.ceil(3 * (10 * 1.6 + 6))],
    ["a long pre line gets the scroll-bar allowance", shape("pre", { emWidth: 60 }), {}, Math.ceil(20 + 12 * 1.6 + 10)],
    ["the same text as a paragraph wraps instead", shape("p", { emWidth: 60 }), {}, Math.ceil(4 + 2 * 12 * 1.6)],
    ["a pre carrying on a cut one wraps like text", shape("pre", { emWidth: 60 }), { preContinuation: true }, Math.ceil(20 + 2 * 12 * 1.6)],
    ["an unknown tag counts as a paragraph", shape("details"), {}, Math.ceil(4 + 12 * 1.6)],
  ])("%s", (_name, block, flags, height) => {
    expect(blockHeightEstimate(block, layout, flags)).toBe(height);
  });
});

describe("blocks of a text", () => {
  it("splits the top-level blocks with their metrics and source offsets", () => {
    const source = "# Head\n\nline one\nline two\n\n- a\n- bb\n\n| x |\n|---|\n| 1 |\n| 2 |\n";
    const blocks = markdownBlocks(source);
    expect(blocks.tags).toEqual(["h1", "p", "ul", "table"]);
    expect(blocks.srcOffsets).toEqual([0, 8, 27, 37]);
    expect(blocks.breaks[1]).toBe(1);
    expect(blocks.itemWidths[1]).toEqual([expect.closeTo(0.514 * 4 + 0.27 + 0.514 * 3), expect.closeTo(0.514 * 4 + 0.27 + 0.514 * 3)]);
    expect(blocks.minLines).toEqual([0, 0, 2, 3]);
    expect(blocks.itemWidths[2]).toEqual([expect.closeTo(0.514), expect.closeTo(2 * 0.514)]);
    expect(blocks.itemWidths[0]).toBeNull();
    expect(blocks.parts[0]).toBe("<h1>Head</h1>");
  });

  it.each<[string, string, number[]]>([
    ["a nested list", "- a\n  - bb\n    - ccc\n- d\n", [1, 2, 3, 1]],
    ["a loose list, its items holding paragraphs", "- a\n\n- bb\n", [1, 2]],
    ["a quotation holding a list", "> - a\n> - bb\n> - ccc\n", [1, 2, 3]],
  ])("counts a line for every item of %s, each by its own text", (_name, source, letters) => {
    const blocks = markdownBlocks(source);
    expect(blocks.minLines[0]).toBe(letters.length);
    expect(blocks.itemWidths[0]).toEqual(letters.map((n) => expect.closeTo(n * 0.514)));
    const shape = { tag: blocks.tags[0]!, emWidth: blocks.emWidths[0]!, breaks: blocks.breaks[0]!, minLines: blocks.minLines[0]!, itemWidths: blocks.itemWidths[0]! };
    expect(blockHeightEstimate(shape, { contentWidth: 400, fontSize: 12 })).toBeGreaterThanOrEqual(Math.ceil(letters.length * 12 * 1.6));
  });

  it("has no source offsets when a block renders to nothing", () => {
    expect(markdownBlocks("a\n\n<script>x</script>\n\nb").srcOffsets).toBeNull();
  });
});

describe("the render cache", () => {
  it("drops the least recent entry past its count, a read counting as use", () => {
    const cache = new SizedLruCache<string>({ maxEntries: 3, maxUnits: 1e9 }, () => 1);
    for (const key of ["a", "b", "c"]) cache.set(key, key);
    cache.get("a");
    cache.set("d", "d");
    expect(["a", "b", "c", "d"].filter((key) => cache.get(key) !== undefined)).toEqual(["a", "c", "d"]);
  });

  it("drops old entries past its size, keeping a newest entry that alone is too large", () => {
    const cache = new SizedLruCache<string>({ maxEntries: 100, maxUnits: 10 }, (key, value) => key.length + value.length);
    cache.set("a", "1234");
    cache.set("b", "1234");
    expect(cache.size).toBe(2);
    cache.set("c", "123456789012");
    expect(cache.size).toBe(1);
    expect(cache.get("c")).toBe("123456789012");
    expect(cache.units).toBe(13);
  });
});
