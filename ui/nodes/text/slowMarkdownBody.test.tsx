// @vitest-environment happy-dom
import { act, cleanup, render } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore, type NodeBodyProps } from "@/canvas";
import { node } from "@/canvas/testSupport";
import { clearRenderCache, LAZY_BLOCKS_FROM, onBlockRenderedLate, renderMarkdown } from "../markdown";
import { InlineReadingBody } from "../preview/components/InlineReadingBody";
import { TextNodeBody } from "./components/TextNodeBody";

vi.mock("../detail", async (original) => ({ ...(await original<object>()), useNodeDetail: () => true }));

/** The worker's answers, held until a test gives them. */
const asked: { text: string; options: unknown; answer: (html: string | null) => void }[] = [];
vi.mock("../markdown/wiring/chatWorker", () => ({
  renderChatMarkdown: (text: string, options: unknown) => new Promise((answer) => asked.push({ text, options, answer })),
}));

// Runs of emphasis marks that never close: seconds in the library, however the page's engine runs it.
const STUCK = "*b_".repeat(5400);
const ORDINARY = Array.from({ length: 3000 }, (_, n) => `第 ${n} 段：雨夜，**街道**空无一人。`).join("\n\n");

beforeEach(() => {
  asked.length = 0;
  clearRenderCache();
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 800, 600));
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function drawTextNode(content: string) {
  canvasStore.getState().loadDocument({ nodes: [node("t", "text", { kind: "text", content })], edges: [] }, "wf-1700000000000");
  const props = { id: "t", type: "text", data: canvasStore.getState().nodes[0]!.data, selected: false } as unknown as NodeBodyProps;
  return render(
    <ReactFlowProvider>
      <TextNodeBody {...props} />
    </ReactFlowProvider>,
  ).container;
}

const drawInPreview = (content: string) => render(<InlineReadingBody content={content} fontSize={15} onDoubleClick={() => {}} />).container;

const blockHolding = (container: HTMLElement, text: string) =>
  [...container.querySelectorAll("[data-block]")].find((block) => block.textContent!.includes(text.slice(0, 30)));

describe.each([
  ["the text node", drawTextNode],
  ["the preview", drawInPreview],
])("a block the library takes seconds on, in %s", (_where, draw) => {
  it.each([
    ["alone in a short text", STUCK, STUCK],
    ["after the blocks of a long text", `${STUCK.slice(0, 9000)}\n\n${ORDINARY}`, STUCK.slice(0, 9000)],
  ])("is drawn as plain text at once, %s, and rendered away from the page", async (_case, content, block) => {
    expect(content.length >= LAZY_BLOCKS_FROM).toBe(content !== STUCK);
    const container = draw(content);
    const drawn = blockHolding(container, block)!;
    expect(drawn.innerHTML).toBe(`<p>${block}</p>`);
    expect(asked.map((job) => job.text)).toEqual([block]);
    // A text body's options: no hard breaks, with the text's own link definitions.
    expect(asked[0]!.options).toMatchObject({ lex: { gfm: true, breaks: false }, links: {} });

    await act(async () => asked[0]!.answer("<p><em>b</em></p>"));
    expect(blockHolding(container, "b")!.innerHTML).toBe("<p><em>b</em></p>");
  });

  it("stays plain text when the worker gives it up", async () => {
    const container = draw(STUCK);
    await act(async () => asked[0]!.answer(null));
    expect(blockHolding(container, STUCK)!.innerHTML).toBe(`<p>${STUCK}</p>`);
  });
});

describe("ordinary text beside a block rendered away from the page", () => {
  it("is rendered on the page as ever, and only the slow block is sent away", () => {
    const container = drawTextNode(`# 标题\n\n${STUCK}`);
    expect(container.querySelector("[data-block='0']")!.innerHTML).toBe("<h1>标题</h1>");
    expect(asked.map((job) => job.text)).toEqual([STUCK]);
  });
});

describe("a large text's block the library takes seconds on", () => {
  it("renders as plain text at once, then as its HTML once the worker answers, the views told", async () => {
    const told = vi.fn();
    const stop = onBlockRenderedLate(told);
    expect(renderMarkdown(STUCK)).toBe(`<p>${STUCK}</p>`);
    expect(asked.map((job) => job.text)).toEqual([STUCK]);
    await act(async () => asked[0]!.answer("<p><em>b</em></p>\n"));
    expect(told).toHaveBeenCalledWith(expect.anything(), STUCK);
    expect(renderMarkdown(STUCK)).toBe("<p><em>b</em></p>");
    stop();
  });
});
