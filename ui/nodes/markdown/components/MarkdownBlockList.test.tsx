// @vitest-environment jsdom
// (The sanitiser keeps <details> under jsdom, as the page's engine does; happy-dom's parse drops it.)
import { act, cleanup, render } from "@testing-library/react";
import { MarkdownBlockList } from "./MarkdownBlockList";

/** How tall each drawn block is, by what it holds; the list's scrolling element is 800 x 600. */
function drawnHeights(heightOf: (block: HTMLElement) => number) {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const height = this.dataset.block === undefined ? 600 : heightOf(this);
    return { x: 0, y: 0, left: 0, top: 0, width: 800, height, right: 800, bottom: height, toJSON: () => ({}) };
  });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800);
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const CLASS_NAMES = { scroll: "scroll", track: "track", block: "block" };
const SVG = `data:image/svg+xml;base64,${btoa('<svg xmlns="http://www.w3.org/2000/svg" width="300" height="150"/>')}`;

describe("a text body measured only once scrolled", () => {
  it.each([
    ["a <details> block", "<details open>\n<summary>设定</summary>\n\n第一幕：雨夜，车站。\n\n第二幕：清晨。\n\n</details>", 120],
    ["a data: SVG picture", `![分镜](${SVG})`, 150],
    ["a picture that does not load", "![缺图](asset://localhost/missing.png)", 22],
  ])("places the block after %s where that block is drawn to end", async (_case, first, drawn) => {
    drawnHeights((block) => (block.dataset.block === "0" ? drawn : 24));
    const { container } = render(
      <MarkdownBlockList
        content={`${first}\n\n下一段。`}
        layout={{ contentWidth: 400, fontSize: 13 }}
        classNames={CLASS_NAMES}
        measure={(element) => element.getBoundingClientRect().height}
        measureAfterScroll
      />,
    );
    await act(async () => {});
    const next = container.querySelector<HTMLElement>("[data-block='1']")!;
    expect(next.textContent).toBe("下一段。");
    expect(next.style.transform).toBe(`translateY(${drawn}px)`);
  });
});
