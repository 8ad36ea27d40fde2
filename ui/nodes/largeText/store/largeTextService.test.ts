// @vitest-environment jsdom
import { blockFormIndex, blocksOfAsciiText, rawWords, summaryIndex, type BlockSpec } from "../../../test/blockIndexWriter";
import { HTML_RUN_MAX_CU, renderMarkdown } from "../../markdown";
import { createLargeTextService, displayKey, type LargeTextCommands, type TextWindow } from "./largeTextService";
import { nextLineStartAtOrAfter } from "../model/lineCut";
import { emPerLine } from "../model/windowText";

const layout = { contentWidth: 400, fontSize: 12 };

/** Commands over one ASCII text of 10,000 blocks of 10 characters; reads wait until released. */
function fakeFile(blockCount = 10_000) {
  const text = "0123456789".repeat(blockCount);
  const index = blockFormIndex(blocksOfAsciiText(new Array(blockCount).fill({ length: 10 })));
  const reads: [number, number][] = [];
  const waiting: (() => void)[] = [];
  const commands: LargeTextCommands = {
    blockIndex: vi.fn(async () => index),
    readRange: vi.fn(async (_path, start, len) => {
      reads.push([start, len]);
      await new Promise<void>((resolve) => waiting.push(resolve));
      return text.slice(start, start + len);
    }),
  };
  const releaseReads = async () => {
    while (waiting.length) waiting.shift()!();
    await new Promise((r) => setTimeout(r, 0));
  };
  return { commands, reads, releaseReads };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe("large text states", () => {
  it("load the index once per text, a new font size reusing it", async () => {
    const file = fakeFile();
    const service = createLargeTextService(file.commands, (t) => `<p>${t}</p>`);
    service.use({ md5: "m", path: "/p", layout });
    service.use({ md5: "m", path: "/p", layout: { ...layout, fontSize: 14 } });
    await settle();
    expect(service.getState(displayKey("m", { ...layout, fontSize: 14 })).status).toBe("ready");
    expect(file.commands.blockIndex).toHaveBeenCalledTimes(1);
  });

  it("never load a text without a path", async () => {
    const file = fakeFile();
    const service = createLargeTextService(file.commands, String);
    service.use({ md5: "m", path: null, layout });
    await settle();
    expect(service.getState(displayKey("m", layout)).status).toBe("idle");
    expect(file.commands.blockIndex).not.toHaveBeenCalled();
  });

  it("report a bad index, load it again for the next view, and know an empty file", async () => {
    const blockIndex = vi.fn().mockResolvedValueOnce(rawWords([1, 2, 3, 4, 5, 6])).mockResolvedValueOnce(blockFormIndex([]));
    const service = createLargeTextService({ blockIndex, readRange: vi.fn() }, String);
    const key = displayKey("m", layout);
    const stop = service.use({ md5: "m", path: "/p", layout });
    await settle();
    expect(service.getState(key)).toMatchObject({ status: "error", error: "块索引魔数不匹配" });
    stop();
    service.use({ md5: "m", path: "/p", layout });
    await settle();
    expect(service.getState(key)).toMatchObject({ status: "ready", index: { count: 0 } });
    expect(blockIndex).toHaveBeenCalledTimes(2);
  });

  it("read a window once, and keep only the latest request behind a running one", async () => {
    const file = fakeFile();
    const service = createLargeTextService(file.commands, (t) => `<p>${t}</p>`);
    const key = displayKey("m", layout);
    service.use({ md5: "m", path: "/p", layout });
    await settle();

    service.requestWindow(key, 500, 500);
    service.requestWindow(key, 2000, 2001);
    service.requestWindow(key, 3000, 3001);
    // Each read takes the text before the window with it, which tells whether an HTML block is
    // open at its start: all of it first, then from the end of what was scanned.
    expect(file.reads).toEqual([[0, 5050]]);
    await file.releaseReads();
    expect(file.reads).toEqual([
      [0, 5050],
      [5040, 25_020],
    ]);
    await file.releaseReads();
    expect(service.getState(key).windows.map(({ from, to }) => [from, to])).toEqual([
      [496, 505],
      [2996, 3006],
    ]);
    expect(service.htmlAt(key, 500)).toBe("<p>0123456789</p>");
    expect(service.cuStartAt(key, 3001)).toBe(30_010);

    service.requestWindow(key, 499, 502);
    expect(file.reads).toHaveLength(2);
  });

  it("render a drawn block again when its HTML has changed since, telling the views", async () => {
    const file = fakeFile();
    let late = "";
    const service = createLargeTextService(file.commands, (t) => `<p>${t}${late}</p>`);
    const key = displayKey("m", layout);
    service.use({ md5: "m", path: "/p", layout });
    await settle();
    service.requestWindow(key, 500, 501);
    await file.releaseReads();
    expect(service.htmlAt(key, 500)).toBe("<p>0123456789</p>");
    const told = vi.fn();
    service.subscribe(key, told);

    late = "!";
    service.renderAgain("another text");
    expect(told).not.toHaveBeenCalled();
    service.renderAgain("0123456789");
    expect(told).toHaveBeenCalledTimes(1);
    expect(service.htmlReady(key, 500)).toBe(false);
    expect(service.htmlAt(key, 500)).toBe("<p>0123456789!</p>");
  });

  it("keep a failed window's text state showing what it has", async () => {
    const file = fakeFile();
    const service = createLargeTextService(file.commands, String);
    const key = displayKey("m", layout);
    service.use({ md5: "m", path: "/p", layout });
    await settle();
    service.requestWindow(key, 0, 0);
    await file.releaseReads();
    vi.mocked(file.commands.readRange).mockRejectedValueOnce(new Error("读取失败"));
    service.requestWindow(key, 5000, 5000);
    await settle();
    expect(service.getState(key)).toMatchObject({ status: "error", error: "读取失败" });
    expect(service.hasWindow(key)).toBe(true);
  });

  describe("an HTML block that runs past blank lines", () => {
    const filler = (word: string, n: number) => Array.from({ length: n }, (_, i) => `${word} ${i}\n`).join("\n");
    const RUNS =
      "<details><summary>more</summary>\n\ndetails body\n\n</details>\n\n" +
      "<!-- note\n\nsecret draft text -->\n\n" +
      `<style>\n\np { color: red }\n${"/* rule */\n".repeat(200)}</style>\n\n` +
      "after\n";
    // A comment of 200 long blocks, more than a window first reads, and more text after it.
    const LONG_COMMENT =
      `${filler("before", 200)}\n<!--\n\n${filler(`hidden ${"x".repeat(1900)}`, 200)}-->\n\n${RUNS}\n${filler(`behind ${"y".repeat(1900)}`, 300)}`;

    /** Blocks as the index cuts an ASCII text: at blank lines, and at 2000 units (the piece goes on). */
    function indexedFile(text: string) {
      const blocks: BlockSpec[] = [];
      for (const paragraph of text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)) {
        for (let at = 0; at < paragraph[0].length; at += 2000) {
          const length = Math.min(2000, paragraph[0].length - at);
          const start = paragraph.index + at;
          blocks.push({ byteStart: start, byteLen: length, cuStart: start, cuLen: length, flags: at + length < paragraph[0].length ? 1 : 0 });
        }
      }
      const reads: number[] = [];
      const commands: LargeTextCommands = {
        blockIndex: async () => blockFormIndex(blocks),
        readRange: async (_path, start, len) => {
          reads.push(len);
          return text.slice(start, start + len);
        },
      };
      return { commands, count: blocks.length, reads };
    }

    async function shown(text: string, visible: [number, number][]) {
      const { commands, count, reads } = indexedFile(text);
      return { ...(await drawn(commands, count, visible)), reads };
    }

    /** What the blocks in view show at each step, and what all blocks show at the end. */
    async function drawn(commands: LargeTextCommands, count: number, visible: [number, number][]) {
      const service = createLargeTextService(commands, (t) => renderMarkdown(t));
      const key = displayKey("m", layout);
      service.use({ md5: "m", path: "/p", layout });
      await settle();
      /** What the blocks in view showed at each step. */
      const inView: string[] = [];
      for (const [first, last] of visible) {
        service.requestWindow(key, first, last);
        await settle();
        for (let block = first; block <= last; block++) inView.push(service.htmlAt(key, block) ?? "");
      }
      const html = Array.from({ length: count }, (_, block) => service.htmlAt(key, block) ?? "").join("");
      return { html, inView: inView.join("") };
    }

    it.each<[string, string, [number, number][]]>([
      ["from the top", RUNS, [[0, 99]]],
      ["past the blocks a window reads first", `<!--\n\n${filler("inside", 40)}-->\n\n${RUNS}`, [[0, 0], [40, 99]]],
      ["scrolled into from above, the run starting before the window", LONG_COMMENT, [[195, 205], [395, 700]]],
    ])("hides what the whole text hides: %s", async (_name, text, visible) => {
      const { html } = await shown(text, visible);
      expect(html).toContain(renderMarkdown(RUNS));
      expect(html).not.toMatch(/secret|color|rule|hidden|inside/);
    });

    const DETAILS = `<details><summary>more</summary>\n\n${filler("secret", 300)}\n</details>\n`;
    // Blocks 200 to 400 lie in the long comment, 0 to 300 in the details, 6 to 306 in the short comment.
    it.each<[string, string, string, [number, number][]]>([
      ["a long comment, then up and down", LONG_COMMENT, "", [[300, 305], [250, 255], [380, 700]]],
      ["a collapsed details, then down and up to it", `${DETAILS}\n${filler("after", 50)}`, renderMarkdown(DETAILS), [[150, 152], [290, 310], [0, 3]]],
      ["just below a comment that ended", `${filler("before", 5)}\n<!--\n\n${filler("inside", 300)}-->\n\n${filler("after", 300)}`, "", [[309, 310], [300, 305], [250, 251]]],
    ])("jumped into the middle of an HTML run no window read: %s", async (_name, text, runHtml, visible) => {
      const { html, inView } = await shown(text, visible);
      // The run is drawn once, whole, in its first block; none of what it hides is drawn apart.
      if (runHtml) expect(html.split(runHtml)).toHaveLength(2);
      for (const drawn of [html, inView]) expect(drawn.replace(runHtml, "")).not.toMatch(/secret|hidden|inside/);
    });

    // About 600,000 units in blocks of 2,000: more than a run is joined up to.
    const LONG_RUN = filler(`inside ${"z".repeat(1990)}`, 300);
    it.each<[string, string, string]>([
      ["an element with no end tag", `<div align="center">\n\n${LONG_RUN}\nthe last line\n`, "the last line"],
      ["a collapsed details", `<details><summary>more</summary>\n\n${LONG_RUN}\n</details>\n\nafter the run\n`, "after the run"],
      ["a comment", `<!--\n\n${LONG_RUN}-->\n\nafter the run\n`, "after the run"],
    ])("too long to draw as one block, %s is rendered a bounded part at a time, scrolled through to the text after it", async (name, text, after) => {
      const { commands, count } = indexedFile(text);
      let longest = 0;
      const service = createLargeTextService(commands, (t) => {
        longest = Math.max(longest, t.length);
        return renderMarkdown(t);
      });
      const key = displayKey("m", layout);
      service.use({ md5: "m", path: "/p", layout });
      await settle();
      const drawnBlocks: string[] = [];
      for (let first = 0; first < count; first += 10) {
        service.requestWindow(key, first, Math.min(count - 1, first + 9));
        for (let turn = 0; turn < 10 && !service.isLoaded(key, first); turn++) await settle();
        for (let block = first; block < Math.min(count, first + 10); block++) drawnBlocks.push(service.htmlAt(key, block) ?? "");
      }
      expect(longest).toBeLessThanOrEqual(HTML_RUN_MAX_CU + 64);
      expect(drawnBlocks.join("")).toContain(after);
      if (name === "a comment") expect(drawnBlocks.join("")).not.toContain("inside");
    });

    it.each<[string, [number, number][]]>([
      ["scrolled through from above", [[0, 10], [90, 110], [200, 210], [395, 405], [450, 460]]],
      ["jumped into, then up to its start and below it", [[200, 210], [95, 105], [450, 460]]],
    ])("hides them in a text kept as a summary, %s", async (_name, visible) => {
      // Lines of 10 bytes, one per slice of the summary: a details from slice 100 to about 400.
      const line = (text: string) => `${text.padEnd(9)}\n`;
      const lines = [
        ...Array.from({ length: 100 }, (_, i) => line(`before ${i}`)),
        line("<details>"),
        ...Array.from({ length: 150 }, (_, i) => line("") + line(`secret ${i}`)),
        line(""),
        "</details>\n",
        ...Array.from({ length: 100 }, (_, i) => line("") + line(`after ${i}`)),
      ];
      const text = lines.join("");
      const count = text.split("\n").length - 1;
      const commands: LargeTextCommands = {
        blockIndex: async () => summaryIndex(count, text.length, text.length),
        readRange: async (_path, start, len) => text.slice(start, start + len),
      };
      const { inView } = await drawn(commands, count, visible);
      expect(inView.match(/<details>/g)).toHaveLength(1);
      expect(inView.replace(/<details>[\s\S]*<\/details>/, "")).not.toContain("secret");
      expect(inView).toContain("after 25");
    });
  });
});

describe("a long paragraph cut into blocks", () => {
  // At 12 px in 400 px a line holds about 33 ems: some 6 of these words.
  const WORDS = ["rain", "fell", "on", "the", "quiet", "station", "where", "nobody", "waited"];
  const paragraph = Array.from({ length: 600 }, (_, n) => WORDS[(n * 5) % WORDS.length]).join(" ") + "\n";
  // Cut every 200 units, mid-word, as the index cuts a line too long for one block.
  const lengths = Array.from({ length: Math.ceil(paragraph.length / 200) }, (_, n) => Math.min(200, paragraph.length - 200 * n));
  const index = blockFormIndex(blocksOfAsciiText(lengths.map((length, n) => ({ length, cut: n < lengths.length - 1 }))));
  const lineEms = emPerLine(layout.contentWidth, layout.fontSize);

  it("shows its pieces each ending at a full line, the last block of a window too, joined without a gap", async () => {
    const commands: LargeTextCommands = { blockIndex: async () => index, readRange: async (_path, start, len) => paragraph.slice(start, start + len) };
    const service = createLargeTextService(commands, (t) => t);
    const key = displayKey("m", layout);
    service.use({ md5: "m", path: "/p", layout });
    await settle();
    // The first window, then those that scrolling on past each one's end asks for.
    for (let block = 0; block < lengths.length; block = service.getState(key).windows.at(-1)!.to) {
      service.requestWindow(key, block, block);
      await settle();
    }
    // Each block from the newest window that holds it, as the list draws it.
    const shown = lengths.map((_, block) => service.textAt(key, block)!);
    expect(shown.join("")).toBe(paragraph);
    // The engine drew a piece's last line short: that line goes on in the next piece, once, in
    // every window holding either, and the pieces still join.
    const [before, after] = [service.textAt(key, 2)!, service.textAt(key, 3)!];
    service.moveCutBack(key, 2, 7);
    service.moveCutBack(key, 2, 7);
    expect([service.textAt(key, 2), service.textAt(key, 3)]).toEqual([before.slice(0, -7), before.slice(-7) + after]);
    for (const window of service.getState(key).windows) {
      window.texts.forEach((text, at) => at > 0 && expect(window.starts[at]).toBe(window.starts[at - 1]! + window.texts[at - 1]!.length));
    }
    expect(lengths.map((_, block) => service.textAt(key, block)!).join("")).toBe(paragraph);
    service.moveCutBack(key, 2, -7);
    expect(service.textAt(key, 2)).toBe(before.slice(0, -7));

    // A window's last block is in view until the block after it is: it too ends at a full line.
    const lineStarts = (window: TextWindow) => window.texts.map((text, at) => nextLineStartAtOrAfter(paragraph, 0, window.starts[at]! + text.length, paragraph.length, lineEms));
    for (const window of service.getState(key).windows) {
      const ends = window.texts.map((text, at) => window.starts[at]! + text.length);
      // Block 2's end was moved to where the engine's line starts, which the width model does not see.
      expect(lineStarts(window).filter((_, at) => window.from + at !== 2)).toEqual(ends.filter((_, at) => window.from + at !== 2));
    }
  });
});
