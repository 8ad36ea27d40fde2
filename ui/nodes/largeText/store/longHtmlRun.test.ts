// @vitest-environment jsdom
import { blockFormIndex, type BlockSpec } from "../../../test/blockIndexWriter";
import { clearRenderCache, onBlockRenderedLate, renderMarkdown } from "../../markdown";
import { createLargeTextService, displayKey, type LargeTextCommands } from "./largeTextService";

/** The page's worker, run in the test: it renders as the real one does, or breaks when told. */
const worker = vi.hoisted(() => ({ broken: false, jobs: 0 }));
vi.mock("../../markdown/wiring/chatWorker", async () => {
  const { createChatRenderer } = await import("../../markdown/chatRenderer");
  const { answerChatRender } = await import("../../markdown/chatHtml");
  const { sanitizeToHtml } = await import("../../markdown/sanitize");
  type Worker = import("../../markdown/chatRenderer").ChatRenderWorker;
  return {
    renderChatMarkdown: createChatRenderer({
      spawn: () => {
        const fake: Worker = {
          onmessage: null,
          onerror: null,
          postMessage: (job) => {
            worker.jobs++;
            setTimeout(() => (worker.broken ? fake.onerror?.(new Error("worker failed")) : fake.onmessage?.({ data: answerChatRender(job) })), 0);
          },
          terminate: () => {},
        };
        return fake;
      },
      sanitize: sanitizeToHtml,
      timeLimitMs: 60_000,
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    }),
  };
});

const layout = { contentWidth: 400, fontSize: 12 };
const settle = () => new Promise((r) => setTimeout(r, 0));
/** Waits for the off-page render (the clock is stopped for the page's budget, so no timed wait). */
async function until(done: () => boolean) {
  for (let turn = 0; turn < 50 && !done(); turn++) await settle();
}

// A collapsed details of 3,000 paragraphs, about 90 KB: more than the page renders in one go.
const PARAGRAPHS = Array.from({ length: 3000 }, (_, n) => `secret paragraph ${n} of the hidden body\n`).join("\n");
const TEXT = `intro\n\n<details><summary>more</summary>\n\n${PARAGRAPHS}\n</details>\n\nafter\n`;

/** Blocks cut at blank lines, as the index cuts this text. */
function storedFile(text: string): LargeTextCommands {
  const blocks: BlockSpec[] = [...text.matchAll(/[^\n](?:[^\n]|\n(?!\n))*\n?/g)].map((m) => ({
    byteStart: m.index,
    byteLen: m[0].length,
    cuStart: m.index,
    cuLen: m[0].length,
  }));
  return { blockIndex: async () => blockFormIndex(blocks), readRange: async (_path, start, len) => text.slice(start, start + len) };
}

let stopLate: () => void = () => {};

beforeEach(() => {
  worker.broken = false;
  worker.jobs = 0;
  clearRenderCache();
  // Every step of the page's lexing finds its deadline past: a busy page gives up on the long run.
  let clock = 0;
  vi.spyOn(performance, "now").mockImplementation(() => (clock += 50));
});
afterEach(() => {
  stopLate();
  vi.restoreAllMocks();
});

async function drawnRun() {
  const service = createLargeTextService(storedFile(TEXT), (text, links) => renderMarkdown(text, links));
  stopLate = onBlockRenderedLate((_blocks, text) => service.renderAgain(text));
  const key = displayKey("m", layout);
  service.use({ md5: "m", path: "/p", layout });
  await settle();
  service.requestWindow(key, 0, 3);
  await settle();
  return { service, key, run: () => service.htmlAt(key, 1) ?? "" };
}

describe("a long HTML run of a stored text that the page cannot render in one go", () => {
  it("shows none of what it hides while it renders off the page, then draws as the whole text does", async () => {
    const { service, key, run } = await drawnRun();
    expect(service.htmlAt(key, 0)).toBe("<p>intro</p>");
    expect(run()).not.toMatch(/secret|&lt;details/);
    expect(run()).toContain("正在渲染");
    await until(() => !run().includes("正在渲染"));
    expect(run()).toMatch(/^<details><summary>more<\/summary><p>secret paragraph 0 /);
    expect(run().match(/<p>/g)).toHaveLength(3000);
    expect(run()).toMatch(/<\/details>$/);
    expect(service.htmlAt(key, 2)).toBeNull();
  });

  it("shows its failure plainly, not its hidden text, when it cannot be rendered at all", async () => {
    worker.broken = true;
    const { run } = await drawnRun();
    await until(() => run().includes("无法显示"));
    expect(worker.jobs).toBe(1);
    expect(run()).toBe("<p><em>（此段过长或过于复杂，无法显示）</em></p>");
    expect(run()).not.toMatch(/secret|&lt;details/);
  });
});
