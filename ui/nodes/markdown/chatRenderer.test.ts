import {
  CHAT_HTML_MAX_CHARS,
  CHAT_HTML_MAX_DEPTH,
  CHAT_MARKDOWN_MAX_CHARS,
  chatMarkdownHtml,
  htmlNestingDepth,
  TEXT_BLOCK_MAX_CHARS,
  type ChatRenderJob,
} from "./chatHtml";
import { createChatRenderer, type ChatRenderWorker } from "./chatRenderer";
import { MARKDOWN_OPTIONS } from "./markdownParse";

const TEXT_BODY = { lex: MARKDOWN_OPTIONS, links: {} };
// A stored text's HTML run joined into one block: longer than a chat message, its HTML longer still.
const LONG_RUN = `<details><summary>more</summary>\n\n${Array.from({ length: 5000 }, (_, n) => `paragraph ${n} of the body`).join("\n\n")}\n\n</details>\n`;

describe("a chat message's HTML in the worker", () => {
  it("renders ordinary Markdown with hard line breaks", () => {
    expect(chatMarkdownHtml("**hi**\nthere [docs](https://example.com)")).toBe(
      '<p><strong>hi</strong><br>there <a href="https://example.com">docs</a></p>\n',
    );
  });

  it.each([
    ["a message over the length bound", "a".repeat(CHAT_MARKDOWN_MAX_CHARS + 1)],
    ["quotes nested past the depth bound", `${"> ".repeat(CHAT_HTML_MAX_DEPTH)}deep`],
    ["lists nested past the depth bound", Array.from({ length: CHAT_HTML_MAX_DEPTH + 1 }, (_, i) => `${"  ".repeat(i)}- item`).join("\n")],
    ["stray open tags", "<div>".repeat(CHAT_HTML_MAX_DEPTH + 1)],
    // A row of a wide table is a cell per column, however short its line.
    ["HTML that grows past its bound", `|${"a|".repeat(100)}\n|${"-|".repeat(100)}\n${"|x\n".repeat(1000)}`],
  ])("gives none for %s, so the page shows the plain text", (_name, text) => {
    expect(chatMarkdownHtml(text) === null).toBe(true);
  });

  it("renders a text body's block up to a stored text's run bound, as the text renders it", () => {
    expect(LONG_RUN.length).toBeGreaterThan(CHAT_MARKDOWN_MAX_CHARS);
    const html = chatMarkdownHtml(LONG_RUN, TEXT_BODY)!;
    expect(html.length).toBeGreaterThan(CHAT_HTML_MAX_CHARS);
    expect(html.slice(0, 70)).toBe("<details><summary>more</summary><p>paragraph 0 of the body</p>\n<p>para");
    expect(html.slice(-11)).toBe("</details>\n");
    expect(chatMarkdownHtml(LONG_RUN)).toBeNull();
    expect(chatMarkdownHtml("a".repeat(TEXT_BLOCK_MAX_CHARS + 1), TEXT_BODY)).toBeNull();
  });

  it("counts nesting of elements only, not void or self-closed tags, and stops past the limit", () => {
    expect(htmlNestingDepth("<p>a<br>b<img src=x><em>c</em></p><ul><li><p>d</p></li></ul>")).toBe(3);
    expect(htmlNestingDepth("<p><span/></p>")).toBe(1);
    expect(htmlNestingDepth("<div>".repeat(1000), 40)).toBe(41);
    // An unclosed tag that never ends is no tag, and costs no rescanning.
    expect(htmlNestingDepth("<div a".repeat(10_000))).toBe(0);
  });
});

/** Workers that answer only when the test says so. */
class HeldWorker implements ChatRenderWorker {
  static made: HeldWorker[] = [];
  onmessage: ChatRenderWorker["onmessage"] = null;
  onerror: ChatRenderWorker["onerror"] = null;
  jobs: ChatRenderJob[] = [];
  ended = false;

  constructor() {
    HeldWorker.made.push(this);
  }

  postMessage(job: ChatRenderJob) {
    this.jobs.push(job);
  }

  terminate() {
    this.ended = true;
  }

  answer(html: string | null, job = this.jobs.at(-1)!) {
    this.onmessage?.({ data: { id: job.id, html } });
  }
}

describe("the chat renderer", () => {
  const LIMIT_MS = 2_000;

  beforeEach(() => {
    HeldWorker.made = [];
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  function renderer(spawn: () => ChatRenderWorker = () => new HeldWorker()) {
    return createChatRenderer({
      spawn,
      sanitize: (html) => `safe:${html}`,
      timeLimitMs: LIMIT_MS,
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    });
  }

  it("renders one message at a time in one worker, the newest waiting first, and sanitises what comes back", async () => {
    const render = renderer();
    const first = render("one");
    const second = render("two");
    const third = render("three");
    const worker = HeldWorker.made[0]!;
    expect(worker.jobs.map((job) => job.text)).toEqual(["one"]);
    worker.answer("<p>one</p>");
    await expect(first).resolves.toBe("safe:<p>one</p>");
    worker.answer(null);
    await expect(third).resolves.toBeNull();
    worker.answer("<p>two</p>");
    await expect(second).resolves.toBe("safe:<p>two</p>");
    expect(worker.jobs.map((job) => job.text)).toEqual(["one", "three", "two"]);
    expect(HeldWorker.made).toHaveLength(1);
  });

  it("ends a worker that overruns the limit: that message is plain text, the next goes to a fresh worker", async () => {
    const render = renderer();
    const hostile = render("> ".repeat(500));
    const next = render("next");
    vi.advanceTimersByTime(LIMIT_MS - 1);
    expect(HeldWorker.made[0]!.ended).toBe(false);
    vi.advanceTimersByTime(1);
    await expect(hostile).resolves.toBeNull();
    expect(HeldWorker.made[0]!.ended).toBe(true);
    // A late answer of the ended worker counts for nothing.
    HeldWorker.made[0]!.answer("<p>late</p>");
    const fresh = HeldWorker.made[1]!;
    expect(fresh.jobs.map((job) => job.text)).toEqual(["next"]);
    fresh.answer("<p>next</p>");
    await expect(next).resolves.toBe("safe:<p>next</p>");
  });

  it("shows as plain text a message beyond the length bound, without a worker, and HTML beyond its bound", async () => {
    const render = renderer();
    await expect(render("a".repeat(CHAT_MARKDOWN_MAX_CHARS + 1))).resolves.toBeNull();
    expect(HeldWorker.made).toHaveLength(0);
    const big = render("x");
    HeldWorker.made[0]!.answer("a".repeat(CHAT_HTML_MAX_CHARS + 1));
    await expect(big).resolves.toBeNull();
  });

  it("takes a text body's block beyond a chat message's bounds, giving a long one more time", async () => {
    const render = renderer();
    const long = "a".repeat(40 * 65_536);
    await expect(render("a".repeat(TEXT_BLOCK_MAX_CHARS + 1), TEXT_BODY)).resolves.toBeNull();
    const block = render(long, TEXT_BODY);
    const worker = HeldWorker.made[0]!;
    expect(worker.jobs.map((job) => job.text)).toEqual([long]);
    vi.advanceTimersByTime(LIMIT_MS);
    expect(worker.ended).toBe(false);
    worker.answer(`<p>${long}</p>`);
    // Sanitised by the caller, into the fragment it draws.
    await expect(block).resolves.toBe(`<p>${long}</p>`);
  });

  it("shows plain text when the worker cannot start or fails to load, and tries again for the next message", async () => {
    let failStart = true;
    const render = renderer(() => {
      if (failStart) throw new Error("no workers here");
      return new HeldWorker();
    });
    await expect(render("a")).resolves.toBeNull();
    failStart = false;
    const broken = render("b");
    HeldWorker.made[0]!.onerror?.(new Event("error"));
    await expect(broken).resolves.toBeNull();
    expect(HeldWorker.made[0]!.ended).toBe(true);
    const next = render("c");
    HeldWorker.made[1]!.answer("<p>c</p>");
    await expect(next).resolves.toBe("safe:<p>c</p>");
  });
});
