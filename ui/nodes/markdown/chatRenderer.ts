// Chat messages rendered one at a time in a worker, the newest waiting one first (it is the one in
// view). A message that takes the worker longer than the time limit ends it (a fresh one serves the
// next) and is shown as plain text, as is any message the worker cannot render within the bounds;
// the page only sanitises what comes back.

import { renderBounds, type ChatRenderAnswer, type ChatRenderJob, type MarkdownRenderOptions } from "./chatHtml";

/** More time a long text body's block is given, per 64 K code units: a long HTML run takes the library a while. */
const EXTRA_MS_PER_64K = 250;

/** The part of a web worker the renderer uses. */
export interface ChatRenderWorker {
  onmessage: ((event: { data: ChatRenderAnswer }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  postMessage(job: ChatRenderJob): void;
  terminate(): void;
}

export interface ChatRendererDeps {
  spawn(): ChatRenderWorker;
  /** Rendered HTML to what the page may show. */
  sanitize(html: string): string;
  timeLimitMs: number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/**
 * Resolves to the message's safe HTML, or null when it is to be shown as plain text; `options`
 * render a text body's block instead, answered as the renderer's HTML, not yet sanitised.
 */
export type RenderChatMarkdown = (text: string, options?: MarkdownRenderOptions) => Promise<string | null>;

interface Job extends ChatRenderJob {
  resolve(html: string | null): void;
}

export function createChatRenderer(deps: ChatRendererDeps): RenderChatMarkdown {
  const waiting: Job[] = [];
  let worker: ChatRenderWorker | null = null;
  let current: Job | null = null;
  let timer: unknown = null;
  let lastId = 0;

  const endWorker = (ended: ChatRenderWorker) => {
    ended.terminate();
    if (worker === ended) worker = null;
  };

  const sanitized = (html: string): string | null => {
    try {
      return deps.sanitize(html);
    } catch {
      return null;
    }
  };

  const finish = (html: unknown) => {
    deps.clearTimeout(timer);
    const job = current;
    current = null;
    const taken = typeof html === "string" && job !== null && html.length <= renderBounds(job.options).html;
    // A text body's block is sanitised by its caller into what it draws, so that it is parsed once.
    job?.resolve(taken ? (job.options ? html : sanitized(html)) : null);
    next();
  };

  const startWorker = (): ChatRenderWorker => {
    const started = deps.spawn();
    started.onmessage = ({ data }) => {
      if (started === worker && current !== null && data?.id === current.id) finish(data.html);
    };
    // The script failed to load or threw: the message waiting on it is shown as it is.
    started.onerror = () => {
      const wasServing = started === worker;
      endWorker(started);
      if (wasServing && current !== null) finish(null);
    };
    return started;
  };

  const next = () => {
    if (current !== null) return;
    const job = waiting.pop();
    if (!job) return;
    current = job;
    try {
      worker ??= startWorker();
      worker.postMessage({ id: job.id, text: job.text, options: job.options });
    } catch {
      if (worker) endWorker(worker);
      finish(null);
      return;
    }
    const serving = worker;
    timer = deps.setTimeout(() => {
      endWorker(serving);
      finish(null);
    }, deps.timeLimitMs + Math.floor(job.text.length / 65_536) * EXTRA_MS_PER_64K);
  };

  return (text, options) => {
    if (text.length > renderBounds(options).text) return Promise.resolve(null);
    return new Promise((resolve) => {
      waiting.push({ id: ++lastId, text, options, resolve });
      next();
    });
  };
}
