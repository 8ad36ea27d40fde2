// @vitest-environment happy-dom
import type { CSSProperties } from "react";
import { act, render, screen, waitFor } from "@testing-library/react";
import { blockFormIndex, blocksOfAsciiText, summaryIndex } from "../../../test/blockIndexWriter";
import { linkDefinitionsOf, renderMarkdown } from "../../markdown";
import { createLargeTextService, displayKey, type LargeTextCommands } from "../store/largeTextService";
import type { ListPosition } from "../model/blockSizes";
import { MAX_LIST_HEIGHT_PX } from "../model/scrollMap";
import { LargeTextView } from "./LargeTextView";

/** The list's scroll range: its track and padding, less what it shows; a browser holds the scroll position within it. */
function scrollRangeOf(element: Element, height: number): number {
  const track = element.querySelector<HTMLElement>(":scope > .large-text__track");
  if (!track) return Infinity;
  const style = getComputedStyle(element);
  return Math.max(0, parseFloat(track.style.height) + (parseFloat(style.paddingTop) || 0) + (parseFloat(style.paddingBottom) || 0) - height);
}

function sizeElements(width: number, height: number) {
  const scrollTop = Object.getOwnPropertyDescriptor(Element.prototype, "scrollTop")!;
  const spies = [
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(width),
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(height),
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, width, 20)),
    vi.spyOn(Element.prototype, "scrollHeight", "get").mockImplementation(function (this: Element) {
      return scrollRangeOf(this, height) + height;
    }),
    vi.spyOn(Element.prototype, "scrollTop", "get").mockImplementation(function (this: Element) {
      return Math.min(scrollTop.get!.call(this), scrollRangeOf(this, height));
    }),
  ];
  return () => spies.forEach((spy) => spy.mockRestore());
}

const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

/** Scrolls the list to `top` as the user does, then lets it draw there. */
const scrollerOf = (list: HTMLElement) => async (top: number) => {
  list.scrollTop = top;
  act(() => void list.dispatchEvent(new Event("scroll")));
  await flush();
  await flush();
};

function serviceOver(index: ArrayBuffer | Error, text = "", render = (t: string) => `<p>${t}</p>`) {
  const commands: LargeTextCommands = {
    blockIndex: vi.fn(async () => {
      if (index instanceof Error) throw index;
      return index;
    }),
    readRange: vi.fn(async (_path: string, start: number, len: number) => text.slice(start, start + len)),
  };
  return { commands, service: createLargeTextService(commands, render) };
}

describe("the large text list", () => {
  let restore: () => void;
  beforeEach(() => (restore = sizeElements(440, 100)));
  afterEach(() => {
    restore();
    vi.restoreAllMocks();
  });

  it("draws the blocks on screen from the window read for them", async () => {
    const text = "abcdefghij".repeat(1000);
    const { commands, service } = serviceOver(blockFormIndex(blocksOfAsciiText(new Array(1000).fill({ length: 10 }))), text);
    const { container } = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
    await flush();
    await flush();
    const drawn = [...container.querySelectorAll<HTMLElement>("[data-block]")];
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn[0]!.innerHTML).toBe("<p>abcdefghij</p>");
    expect(commands.readRange).toHaveBeenCalledTimes(1);
  });

  it("draws a block again once its HTML comes late, with nothing else changing", async () => {
    const text = "abcdefghij".repeat(1000);
    let late = "";
    const { service } = serviceOver(blockFormIndex(blocksOfAsciiText(new Array(1000).fill({ length: 10 }))), text, (t) => `<p>${t}${late}</p>`);
    const { container } = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
    await flush();
    await flush();
    late = "!";
    act(() => service.renderAgain("abcdefghij"));
    await flush();
    expect(container.querySelector<HTMLElement>("[data-block='0']")!.innerHTML).toBe("<p>abcdefghij!</p>");
  });

  it("opens where it was when it went away", async () => {
    const text = "abcdefghij".repeat(1000);
    const { service } = serviceOver(blockFormIndex(blocksOfAsciiText(new Array(1000).fill({ length: 10 }))), text);
    let position: ListPosition | null = null;
    const shown = (initial: ListPosition | null) => render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} initialPosition={initial} onPositionChange={(at) => (position = at)} />);
    const first = shown(null);
    await flush();
    await flush();
    const list = first.container.querySelector<HTMLElement>(".large-text")!;
    list.scrollTop = 5010;
    act(() => void list.dispatchEvent(new Event("scroll")));
    await flush();
    const before = [...first.container.querySelectorAll<HTMLElement>("[data-block]")].map((block) => block.dataset.block);
    expect(position).toEqual({ block: expect.any(Number), within: expect.any(Number) });
    first.unmount();

    const again = shown(position);
    await flush();
    await flush();
    expect(again.container.querySelector<HTMLElement>(".large-text")!.scrollTop).toBe(5010);
    expect([...again.container.querySelectorAll<HTMLElement>("[data-block]")].map((block) => block.dataset.block)).toEqual(before);
  });

  it("leaves no gap for a block that renders to nothing", async () => {
    const text = "aaaa\n\n<!-- a note -->\n\nbbbb\n";
    const pieces = ["aaaa\n\n", "<!-- a note -->\n\n", "bbbb\n"].map((piece) => ({ length: piece.length }));
    const { service } = serviceOver(blockFormIndex(blocksOfAsciiText(pieces)), text, renderMarkdown);
    const { container } = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
    await flush();
    await flush();
    const layer = container.querySelector<HTMLElement>(".large-text__layer")!;
    expect([...layer.children].map((block) => [(block as HTMLElement).dataset.block, (block as HTMLElement).style.top])).toEqual([
      ["0", "0px"],
      ["2", "20px"],
    ]);
  });

  it("takes no room for a long HTML run's later blocks once read, in view or not, the list keeping its place", async () => {
    // Blocks: 0-49 before the details, 50 its opening, 51-350 its paragraphs, 351 its end, 352-451 after it.
    const pieces = [
      ...Array.from({ length: 50 }, (_, n) => `before ${n}\n\n`),
      "<details><summary>more</summary>\n\n",
      ...Array.from({ length: 300 }, (_, n) => `hidden paragraph ${n}\n\n`),
      "</details>\n\n",
      ...Array.from({ length: 100 }, (_, n) => `after ${n}\n\n`),
    ];
    const { service } = serviceOver(blockFormIndex(blocksOfAsciiText(pieces.map((piece) => ({ length: piece.length })))), pieces.join(""), renderMarkdown);
    const { container } = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
    await flush();
    await flush();
    const list = container.querySelector<HTMLElement>(".large-text")!;
    const drawn = () => [...container.querySelectorAll<HTMLElement>("[data-block]")].map((block) => Number(block.dataset.block));
    const scrollTo = scrollerOf(list);

    // Into the middle of the details: its first block is read with it, the rest join into it.
    await scrollTo(parseFloat(container.querySelector<HTMLElement>(".large-text__track")!.style.height) / 2);
    expect(drawn()[0]).toBe(352);
    const top = list.scrollTop;
    // A little up from there is the details itself, right above the text after it.
    await scrollTo(top - 10);
    expect(drawn().slice(0, 2)).toEqual([50, 352]);
  });

  it("renders a block's references by the definitions of the whole text, as the whole text renders them", async () => {
    const text = "See [the page][p] and the note[^1].\n\n[p]: https://example.com/page\n[^1]: https://example.com/note\n";
    const pieces = ["See [the page][p] and the note[^1].\n\n", "[p]: https://example.com/page\n[^1]: https://example.com/note\n"];
    const { commands, service } = serviceOver(blockFormIndex(blocksOfAsciiText(pieces.map((piece) => ({ length: piece.length })))), text, renderMarkdown);
    commands.linkDefinitions = async () => linkDefinitionsOf("[p]: https://example.com/page\n\n[^1]: https://example.com/note");
    const { container } = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
    await flush();
    await flush();
    expect(container.querySelector('[data-block="0"]')!.innerHTML).toBe(renderMarkdown(text));
    expect(container.querySelectorAll('[data-block="0"] a[href^="https://example.com/"]')).toHaveLength(2);
  });

  describe("a details the user opened or closed", () => {
    // Blocks: 0-2 a collapsed details, 3-5 one open (as rendered), 6-8 one left alone, then lines enough to
    // scroll the details out of view.
    const pieces = [
      "<details><summary>one</summary>\n\n", "inside one\n\n", "</details>\n\n",
      "<details><summary>two</summary>\n\n", "inside two\n\n", "</details>\n\n",
      "<details><summary>three</summary>\n\n", "inside three\n\n", "</details>\n\n",
      ...Array.from({ length: 200 }, (_, n) => `line ${n}\n\n`),
    ];
    const text = pieces.join("");
    const index = () => blockFormIndex(blocksOfAsciiText(pieces.map((piece) => ({ length: piece.length }))));

    async function shownDetails(renderPart: (part: string) => string = renderMarkdown) {
      // The test document's purifier drops a details with attributes, which the page's keeps: the
      // second is opened after.
      const { service } = serviceOver(index(), text, (part) => renderPart(part).replace("<details><summary>two", "<details open><summary>two"));
      const view = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
      await flush();
      await flush();
      const detailsOf = (block: number) => view.container.querySelector<HTMLDetailsElement>(`[data-block="${block}"] details`);
      const openStates = () => [0, 3, 6].map((block) => detailsOf(block)?.open);
      const list = view.container.querySelector<HTMLElement>(".large-text")!;
      const scrollTo = scrollerOf(list);
      return { service, view, detailsOf, openStates, scrollTo };
    }
    /** The user's clicks on the summaries of the first two details: the first opened, the second closed. */
    const toggleFirstTwo = (detailsOf: (block: number) => HTMLDetailsElement | null) =>
      act(() => {
        for (const block of [0, 3]) detailsOf(block)!.querySelector("summary")!.click();
      });

    it("keeps them so when their blocks' HTML comes again, changed", async () => {
      let late = "";
      const { service, detailsOf, openStates } = await shownDetails((part) => renderMarkdown(part + late));
      expect(openStates()).toEqual([false, true, false]);
      toggleFirstTwo(detailsOf);
      const drawnBefore = [0, 3, 6].map(detailsOf);
      late = "\n\nlate";
      act(() => {
        for (const from of [0, 3, 6]) service.renderAgain(pieces.slice(from, from + 3).join(""));
      });
      await flush();
      expect([0, 3, 6].map((block) => detailsOf(block) === drawnBefore[block / 3])).toEqual([false, false, false]);
      expect(openStates()).toEqual([true, false, false]);
    });

    it.each<[string, (shown: Awaited<ReturnType<typeof shownDetails>>) => Promise<void>]>([
      [
        "after scrolling away",
        async ({ detailsOf, scrollTo }) => {
          await scrollTo(3000);
          expect(detailsOf(0)).toBeNull();
          await scrollTo(0);
        },
      ],
      [
        "at another font size",
        async ({ service, view, detailsOf }) => {
          const drawnBefore = detailsOf(0);
          view.rerender(<LargeTextView md5="m" path="/p" fontSize={14} service={service} />);
          await waitFor(() => expect(service.hasWindow(displayKey("m", { contentWidth: 400, fontSize: 14 }))).toBe(true));
          await flush();
          expect(detailsOf(0)).not.toBe(drawnBefore);
        },
      ],
    ])("keeps them so when their blocks are drawn again %s", async (_way, drawAgain) => {
      const shown = await shownDetails();
      toggleFirstTwo(shown.detailsOf);
      await drawAgain(shown);
      expect(shown.openStates()).toEqual([true, false, false]);
    });

    it("moves the text below a details the user opens", async () => {
      vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
        return new DOMRect(0, 0, 440, this.querySelector("details[open]") ? 60 : 20);
      });
      const { view, detailsOf } = await shownDetails();
      const topOfSecond = () => view.container.querySelector<HTMLElement>('[data-block="3"]')!.style.top;
      expect(topOfSecond()).toBe("20px");
      act(() => detailsOf(0)!.querySelector("summary")!.click());
      await flush();
      expect(topOfSecond()).toBe("60px");
    });

    it("keeps them so when the user's toggle reaches a details already drawn again", async () => {
      // A browser tells of the click's toggle in a later task, when a render may have replaced the
      // details clicked: here it opens once replaced.
      let late = "";
      const { service, detailsOf, openStates } = await shownDetails((part) => renderMarkdown(part + late));
      const clicked = detailsOf(0)!;
      late = "\n\nlate";
      act(() => service.renderAgain(pieces.slice(0, 3).join("")));
      await flush();
      act(() => void (clicked.open = true));
      expect(openStates()).toEqual([true, true, false]);
    });
  });

  describe("a text past the height limit", () => {
    // 15,000,000 slices of a byte, estimated at 4 px each: 60,000,000 px. Every other slice holds a
    // line, drawn 20 px high; the slices between hold nothing and take no room once read.
    function tallList(style?: CSSProperties) {
      const commands: LargeTextCommands = {
        blockIndex: vi.fn(async () => summaryIndex(15_000_000, 15_000_000, 0)),
        readRange: vi.fn(async (_path: string, _start: number, len: number) => "x\n".repeat(Math.ceil(len / 2)).slice(0, len)),
      };
      const view = render(<LargeTextView md5="m" path="/p" fontSize={12} style={style} service={createLargeTextService(commands, (t) => `<p>${t}</p>`)} />);
      const list = view.container.querySelector<HTMLElement>(".large-text")!;
      const scrollTo = scrollerOf(list);
      /** Where a drawn block's top lies in the scrolled element. */
      const placeOf = (block: number) => {
        const layer = view.container.querySelector<HTMLElement>(".large-text__layer")!;
        const element = view.container.querySelector<HTMLElement>(`[data-block="${block}"]`);
        return element ? parseFloat(layer.style.top) + parseFloat(element.style.top) : null;
      };
      const drawn = () => [...view.container.querySelectorAll<HTMLElement>("[data-block]")].map((element) => Number(element.dataset.block));
      const trackHeight = () => parseFloat(view.container.querySelector<HTMLElement>(".large-text__track")!.style.height);
      return { list, scrollTo, placeOf, drawn, trackHeight, commands };
    }

    it("draws its blocks at their own size in an element within the limit", async () => {
      const tall = tallList();
      await flush();
      await flush();
      expect(tall.trackHeight()).toBe(MAX_LIST_HEIGHT_PX);
      expect(tall.list.querySelector<HTMLElement>(".large-text__layer")!.style.transform).toBe("");
      expect([tall.placeOf(0), tall.placeOf(2), tall.placeOf(4)]).toEqual([0, 20, 40]);
      expect(tall.drawn()).not.toContain(1);
    });

    it("reaches its end with the scroll bar, and a line's scroll there moves the text by a line", async () => {
      const tall = tallList();
      await flush();
      await flush();
      await tall.scrollTo(tall.trackHeight() - 100);
      // The last line drawn ends the list at the element's end.
      const last = tall.drawn().at(-1)!;
      expect(last).toBeGreaterThanOrEqual(14_999_998);
      const lastTop = tall.placeOf(last)!;
      expect(lastTop + 20).toBe(tall.trackHeight());

      await tall.scrollTo(tall.list.scrollTop - 10);
      expect(tall.placeOf(last)).toBe(lastTop);
      expect(tall.list.scrollTop).toBe(tall.trackHeight() - 110);
    });

    it("reaches its end in an element with padding, the end of the scroll range showing it", async () => {
      const tall = tallList({ padding: "20px" });
      await flush();
      await flush();
      // The element's scroll range: the track, its padding, less the 100 px it shows.
      const end = tall.trackHeight() + 40 - 100;
      await tall.scrollTo(end);
      const last = tall.drawn().at(-1)!;
      expect(last).toBeGreaterThanOrEqual(14_999_998);
      expect(tall.placeOf(last)! + 20).toBe(tall.trackHeight());
      expect(tall.list.scrollTop).toBe(end);
    });
  });

  it("renders the blocks a frame has time for, from the top, and the rest in the frames after", async () => {
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    let shown = () => [] as boolean[];
    // How many blocks showed text when each block was rendered.
    const shownAtRender: number[] = [];
    const slowRender = (t: string) => {
      shownAtRender.push(shown().filter(Boolean).length);
      clock += 10;
      return `<p>${t}</p>`;
    };
    const { service } = serviceOver(blockFormIndex(blocksOfAsciiText(new Array(100).fill({ length: 10 }))), "abcdefghij".repeat(100), slowRender);
    const { container } = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
    shown = () => [...container.querySelectorAll("[data-block]")].map((block) => block.innerHTML !== "");
    await waitFor(() => {
      expect(shown().length).toBeGreaterThan(4);
      expect(shown()).not.toContain(false);
    });
    // The blocks of the first frame were rendered before any was shown, and shown before the next one.
    const firstFrame = shownAtRender.findIndex((count) => count > 0);
    expect(firstFrame).toBeGreaterThan(0);
    expect(shownAtRender[firstFrame]).toBe(firstFrame);
  });

  it.each<[string, ArrayBuffer | Error, string | null, string]>([
    ["an empty file", blockFormIndex([]), "/p", "（空文件）"],
    ["a text without a path", blockFormIndex([]), null, "正在读取文本…"],
    ["a lost file", new Error("文件不存在"), "/p", "文本文件已丢失"],
  ])("stands in for %s", async (_name, index, path, shown) => {
    const { service } = serviceOver(index);
    render(<LargeTextView md5="m" path={path} fontSize={12} service={service} />);
    await flush();
    expect(screen.getByText(shown)).toBeTruthy();
    if (index instanceof Error) expect(screen.getByText(shown).getAttribute("title")).toBe("文件不存在");
  });

  describe("a text whose head looks like UTF-16", () => {
    // 64 KiB of ASCII as UTF-16, the file going on past them.
    const head = new Uint8Array(64 * 1024).map((_, at) => (at % 2 === 0 ? 0x61 + ((at / 2) % 26) : 0));
    it.each([
      ["UTF-16 throughout, indexed as UTF-16", 2, "UTF-16 编码的文本，保存时仍按 UTF-16 写回"],
      ["UTF-16 only in its head, indexed as its bytes", 1, "这个文本不是 UTF-8 编码，显示可能有乱码；为免乱码，不能在这里编辑"],
    ])("is said to be what its index found: %s", async (_name, bytesPerUnit, note) => {
      const blocks = [0, 1].map((at) => ({ byteStart: at * 50 * bytesPerUnit, byteLen: 50 * bytesPerUnit, cuStart: at * 50, cuLen: 50 }));
      const { commands, service } = serviceOver(blockFormIndex(blocks), "x".repeat(200));
      commands.readHead = async () => ({ bytes: head, complete: false });
      render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
      await flush();
      await flush();
      expect(screen.getByRole("note").textContent).toBe(note);
      expect(await service.textEncoding("m", "/p")).toBe(bytesPerUnit === 2 ? "utf-16le" : "other");
    });
  });

  it("gives a long comment no room from when its first block is read, and shows what follows it once read on", async () => {
    const comment = Array.from({ length: 3000 }, (_, n) => `draft paragraph ${n}\n`).join("\n");
    const text = `# scene\n\n<!--\n\n${comment}\n-->\n\nafter the comment\n`;
    const found = [...text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)];
    const blocks = found.map((m) => ({ byteStart: m.index, byteLen: m[0].length, cuStart: m.index, cuLen: m[0].length }));
    const { commands, service } = serviceOver(blockFormIndex(blocks), text, (t) => renderMarkdown(t));
    // The first read is answered at once, the later ones when released.
    const held: (() => void)[] = [];
    const read = commands.readRange;
    commands.readRange = vi.fn(async (path: string, start: number, len: number) => {
      if (vi.mocked(commands.readRange).mock.calls.length > 1) await new Promise<void>((resolve) => held.push(resolve));
      return read(path, start, len);
    });
    const { container } = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
    await flush();
    await flush();
    const track = () => parseFloat(container.querySelector<HTMLElement>(".large-text__track")!.style.height);
    expect(container.querySelector("[data-block] h1")?.textContent).toBe("scene");
    // The heading and a line or two: not the thousands of lines the comment's blocks would estimate.
    expect(track()).toBeLessThan(100);
    for (let turn = 0; turn < 10 && !container.textContent!.includes("after the comment"); turn++) {
      while (held.length) held.shift()!();
      await flush();
      await flush();
    }
    expect(container.textContent).toContain("after the comment");
    expect(container.textContent).not.toContain("draft paragraph");
    expect(track()).toBeLessThan(100);
  });
});
