// @vitest-environment happy-dom
import { act, render, screen, waitFor } from "@testing-library/react";
import { blockFormIndex, blocksOfAsciiText, summaryIndex } from "../../../test/blockIndexWriter";
import { createLargeTextService, type LargeTextCommands } from "../store/largeTextService";
import { LargeTextView } from "./LargeTextView";

function sizeElements(width: number, height: number) {
  const spies = [
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(width),
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(height),
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, width, 20)),
  ];
  return () => spies.forEach((spy) => spy.mockRestore());
}

const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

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

  it("draws a text past the height limit shrunk at the list's width, placed by the heights drawn", async () => {
    // 15,000,000 empty slices of 4 px: scale 0.5. Every other slice holds a line; drawn, each is 20 px high.
    const { service } = serviceOver(summaryIndex(15_000_000, 15_000_000, 0), "x\n".repeat(100));
    const { container } = render(<LargeTextView md5="m" path="/p" fontSize={12} service={service} />);
    await flush();
    await flush();
    const drawn = (block: number) => container.querySelector<HTMLElement>(`[data-block="${block}"]`);
    // One transform for the drawn blocks, which are placed within it in unscaled units: block 2
    // lies 20 + 2 list pixels down, block 4 twice that. Empty slices draw nothing.
    expect(container.querySelector<HTMLElement>(".large-text__layer")!.style.transform).toBe("scale(0.5)");
    expect([drawn(0)!.style.transform, drawn(0)!.style.width]).toEqual(["", ""]);
    expect([drawn(2)!.style.top, drawn(4)!.style.top]).toEqual(["44px", "88px"]);
    expect(drawn(1)).toBeNull();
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
});
