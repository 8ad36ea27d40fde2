// Imported by the tests that run the page's workers. The sandbox of model code runs in a real
// thread: a `Worker` over node:worker_threads that loads the same file the shell serves, with the
// same message channel. Like the shell's policy for that file, the thread has no fetch; ending it
// with terminate() stops even an endless loop.

import { readFileSync } from "node:fs";
import path from "node:path";
import { Worker as ThreadWorker } from "node:worker_threads";
import { answerChatRender, type ChatRenderJob } from "../nodes/markdown/chatHtml";

// Under the page environment import.meta.url is not a file address; the module path is.
const PUBLIC_DIR = path.join(path.dirname(__filename), "..", "public");

// The thread's own start: the worker-global names the script uses, then the script itself.
const BOOTSTRAP = `
const { parentPort, workerData } = require("node:worker_threads");
const vm = require("node:vm");
globalThis.self = globalThis;
globalThis.postMessage = (data) => parentPort.postMessage(data);
delete globalThis.fetch;
parentPort.on("message", (data) => {
  if (typeof self.onmessage === "function") self.onmessage({ data });
});
vm.runInThisContext(workerData.source, { filename: workerData.filename });
`;

type Listener<E> = ((event: E) => void) | null;

class SandboxThreadWorker {
  onmessage: Listener<{ data: unknown }> = null;
  onerror: Listener<{ message: string; preventDefault(): void }> = null;
  private readonly thread: ThreadWorker;

  constructor(url: string | URL) {
    const file = path.join(PUBLIC_DIR, new URL(String(url), "app://localhost/").pathname);
    this.thread = new ThreadWorker(BOOTSTRAP, { eval: true, workerData: { source: readFileSync(file, "utf8"), filename: file } });
    // A spare thread waiting for its run must not keep the test process alive.
    this.thread.unref();
    this.thread.on("message", (data: unknown) => this.onmessage?.({ data }));
    this.thread.on("error", (error: Error) => this.onerror?.({ message: error.message, preventDefault: () => {} }));
  }

  postMessage(data: unknown): void {
    this.thread.postMessage(data);
  }

  terminate(): void {
    void this.thread.terminate();
  }
}

/**
 * The chat Markdown worker is a module of the page's own code, which a plain thread cannot load: it
 * runs the same answer on this thread, one turn later, as a worker answers.
 */
class ChatMarkdownTurnWorker {
  onmessage: Listener<{ data: unknown }> = null;
  onerror: Listener<{ message: string; preventDefault(): void }> = null;
  private ended = false;

  postMessage(data: ChatRenderJob): void {
    setTimeout(() => {
      if (!this.ended) this.onmessage?.({ data: answerChatRender(data) });
    }, 0);
  }

  terminate(): void {
    this.ended = true;
  }
}

const CHAT_MARKDOWN_WORKER = /\/chatMarkdown\.worker\.ts$/;

globalThis.Worker = function PageWorker(url: string | URL) {
  return CHAT_MARKDOWN_WORKER.test(new URL(String(url), "app://localhost/").pathname) ? new ChatMarkdownTurnWorker() : new SandboxThreadWorker(url);
} as unknown as typeof Worker;
