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

describe("a details the user opened or closed", () => {
  // A collapsed details, one open as written, one left alone, then paragraphs enough to scroll them
  // out of view.
  const content = [
    "<details><summary>一</summary>\n\n第一段。\n\n</details>",
    "<details open><summary>二</summary>\n\n第二段。\n\n</details>",
    "<details><summary>三</summary>\n\n第三段。\n\n</details>",
    ...Array.from({ length: 200 }, (_, n) => `第 ${n} 行。`),
  ].join("\n\n");

  function shownDetails() {
    drawnHeights((block) => (block.querySelector("details[open]") ? 80 : 24));
    const props = {
      content,
      layout: { contentWidth: 400, fontSize: 13 },
      classNames: CLASS_NAMES,
      measure: (element: Element) => element.getBoundingClientRect().height,
      measureAfterScroll: true,
    };
    const view = render(<MarkdownBlockList {...props} />);
    const detailsOf = (block: number) => view.container.querySelector<HTMLDetailsElement>(`[data-block="${block}"] details`);
    const scroller = view.container.querySelector<HTMLElement>(".scroll")!;
    return {
      detailsOf,
      openStates: () => [0, 1, 2].map((block) => detailsOf(block)?.open),
      scrollTo: async (top: number) => {
        scroller.scrollTop = top;
        await act(async () => void scroller.dispatchEvent(new Event("scroll")));
        await act(async () => {});
      },
      drawWith: (changed: Partial<typeof props>) => view.rerender(<MarkdownBlockList {...props} {...changed} />),
    };
  }
  /** The user opens the first and closes the second; the browser tells of each toggle in a later task. */
  const toggleFirstTwo = (detailsOf: (block: number) => HTMLDetailsElement | null) =>
    act(async () => {
      for (const block of [0, 1]) detailsOf(block)!.querySelector("summary")!.click();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });

  it.each<[string, (shown: ReturnType<typeof shownDetails>) => Promise<void>]>([
    [
      "after scrolling away",
      async ({ detailsOf, scrollTo }) => {
        await scrollTo(3000);
        expect(detailsOf(0)).toBeNull();
        await scrollTo(0);
      },
    ],
    ["at another font size", async ({ drawWith }) => void drawWith({ layout: { contentWidth: 400, fontSize: 15 } })],
  ])("keeps them so when their blocks are drawn again %s", async (_way, drawAgain) => {
    const shown = shownDetails();
    await act(async () => {});
    expect(shown.openStates()).toEqual([false, true, false]);
    await toggleFirstTwo(shown.detailsOf);
    await drawAgain(shown);
    expect(shown.openStates()).toEqual([true, false, false]);
  });

  it("carries no choice over to the details of a changed text", async () => {
    const { detailsOf, openStates, drawWith } = shownDetails();
    await act(async () => {});
    await toggleFirstTwo(detailsOf);
    // A details put in front: each block holds the one that came before it.
    drawWith({ content: `<details><summary>零</summary>\n\n第零段。\n\n</details>\n\n${content}` });
    await act(async () => {});
    expect(detailsOf(0)!.querySelector("summary")!.textContent).toBe("零");
    expect(openStates()).toEqual([false, false, true]);
  });
});
