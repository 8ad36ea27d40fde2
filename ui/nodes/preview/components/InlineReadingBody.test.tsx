// @vitest-environment happy-dom
import { act, render } from "@testing-library/react";
import { InlineReadingBody } from "./InlineReadingBody";

describe("inline text in a full-window view", () => {
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 800, 600));
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800);
  });
  afterEach(() => vi.restoreAllMocks());

  it("renders a short text whole", () => {
    const { container } = render(<InlineReadingBody content={"# 标题\n\n正文"} fontSize={15} onDoubleClick={() => {}} />);
    const body = container.querySelector("[data-reading-body]")!;
    expect(body.innerHTML).toBe("<h1>标题</h1><p>正文</p>");
  });

  it("draws a long text block by block, only the blocks in view rendered", async () => {
    const paragraphs = Array.from({ length: 4000 }, (_, n) => `第 ${n} 段：雨夜的车站。`);
    const { container } = render(<InlineReadingBody content={paragraphs.join("\n\n")} fontSize={15} onDoubleClick={() => {}} />);
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    const body = container.querySelector("[data-reading-body]")!;
    const drawn = [...body.querySelectorAll("[data-block]")];
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.length).toBeLessThan(100);
    expect(drawn[0]!.innerHTML).toBe("<p>第 0 段：雨夜的车站。</p>");
  });
});
