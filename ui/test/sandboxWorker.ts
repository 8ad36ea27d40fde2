// Imported by the tests that run the page's workers. The sandbox of model code runs in a real
// thread: a `Worker` over node:worker_threads that loads the same file the shell serves, with the
// same message channel. Like the shell's policy for that file, the thread has no fetch; ending it
// with terminate() stops even an endless loop. The page's fetch answers the engine's WebAssembly,
// built beside the script, as the shell serves it.

import { readFileSync } from "node:fs";
import { Worker as ThreadWorker } from "node:worker_threads";
import { inject } from "vitest";
import { answerChatRender, type ChatRenderJob } from "../nodes/markdown/chatHtml";
import { ENGINE_WASM } from "../settings/runtime/wiring/engine";

/** The sandbox script as `npm run build` makes it (built by ./buildSandbox.ts), read on first use. */
let sandboxScript: { source: string; filename: string } | null = null;

function builtSandboxScript() {
  const filename = inject("sandboxScript");
  sandboxScript ??= { source: readFileSync(filename, "utf8"), filename };
  return sandboxScript;
}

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
    const name = new URL(String(url), "app://localhost/").pathname;
    if (name !== "/model-sandbox.js") throw new Error(`no test worker for ${name}`);
    this.thread = new ThreadWorker(BOOTSTRAP, { eval: true, workerData: builtSandboxScript() });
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

const pageFetch = globalThis.fetch;

globalThis.fetch = ((input: RequestInfo | URL, init?: RequestInit) => {
  const address = input instanceof Request ? input.url : String(input);
  if (new URL(address, "app://localhost/").pathname !== ENGINE_WASM) return pageFetch(input, init);
  const engine = readFileSync(inject("sandboxEngine"));
  return Promise.resolve(new Response(engine, { headers: { "Content-Type": "application/wasm" } }));
}) as typeof fetch;

const CHAT_MARKDOWN_WORKER = /\/chatMarkdown\.worker\.ts$/;

globalThis.Worker = function PageWorker(url: string | URL) {
  return CHAT_MARKDOWN_WORKER.test(new URL(String(url), "app://localhost/").pathname) ? new ChatMarkdownTurnWorker() : new SandboxThreadWorker(url);
} as unknown as typeof Worker;
