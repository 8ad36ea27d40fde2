import { act, render, screen } from "@testing-library/react";
import { blockFormIndex, blocksOfAsciiText } from "../../../test/blockIndexWriter";
import { createLargeTextService, type LargeTextCommands } from "../store/largeTextService";
import { LargeTextView } from "./LargeTextView";

function sizeElements(width: number, height: number) {
  const spies = [
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(width),
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(height),
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(20),
  ];
  return () => spies.forEach((spy) => spy.mockRestore());
}

const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

function serviceOver(index: ArrayBuffer | Error, text = "") {
  const commands: LargeTextCommands = {
    blockIndex: vi.fn(async () => {
      if (index instanceof Error) throw index;
      return index;
    }),
    readRange: vi.fn(async (_path: string, start: number, len: number) => text.slice(start, start + len)),
  };
  return { commands, service: createLargeTextService(commands, (t) => `<p>${t}</p>`) };
}

describe("the large text list", () => {
  let restore: () => void;
  beforeEach(() => (restore = sizeElements(440, 100)));
  afterEach(() => restore());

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
