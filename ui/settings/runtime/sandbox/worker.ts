// The sandbox worker: runs one piece of a user's model code in a JavaScript engine compiled to
// WebAssembly, with a bound on what the code may allocate and a deadline on each exchange. The
// engine has no timers, no requests and no way to the worker: its code runs only while the worker
// calls into it, so nothing of it runs between the exchanges. The shell serves the built file with
// a policy that allows WebAssembly and nothing else, and the page ends the worker when a
// run overruns its time.
//
// Page -> worker: { type: "engine", engine } (the engine's WebAssembly, compiled by the page), then
//                 { type: "evaluate", code, vars, bounds, limitMs, memoryBytes } and, when the
//                 code has an extractor, { type: "extract", value, bounds, limitMs }.
// Worker -> page: the answers the engine's part makes (./guest.ts), or { type: "fault", fault:
//                 "timeout" | "memory" | "evaluate" | "extract", detail } when the engine stops.

import engineVariant from "@jitl/quickjs-wasmfile-release-sync";
import {
  newQuickJSWASMModuleFromVariant,
  newVariant,
  shouldInterruptAfterDeadline,
  type QuickJSContext,
  type QuickJSHandle,
  type QuickJSRuntime,
  type QuickJSWASMModule,
} from "quickjs-emscripten-core";
import {
  ENGINE_MEMORY_CAP_BYTES,
  type AnswerBounds,
  type EngineHandover,
  type PageToSandbox,
  type SandboxToPage,
} from "../model/sandboxProtocol";
import { sandboxGuest } from "./guest";

const PAGE_BYTES = 64 * 1024;

const post = (answer: SandboxToPage) => self.postMessage(answer);

// This worker's own instance of the page's compiled engine, with a memory of its own that cannot
// grow past the cap, whatever the engine's own accounting says.
function instantiate(compiled: WebAssembly.Module): Promise<QuickJSWASMModule> {
  const variant = newVariant(engineVariant, {
    wasmModule: compiled,
    wasmMemory: new WebAssembly.Memory({ initial: 256, maximum: ENGINE_MEMORY_CAP_BYTES / PAGE_BYTES }),
  });
  return newQuickJSWASMModuleFromVariant(variant).then((module) => {
    warmUp(module);
    return module;
  });
}

let engine: Promise<QuickJSWASMModule> | null = null;

// A spare worker waits for its run: running a trivial piece once now takes the engine's first-use
// costs off that run.
function warmUp(module: QuickJSWASMModule): void {
  const runtime = module.newRuntime();
  const context = runtime.newContext();
  const piece = JSON.stringify('({ request: { url: "warm", headers: { A: vars.a } }, extractor: (v) => v })');
  context.evalCode(`(${sandboxGuest.toString()})().evaluate(${piece}, '{"a":""}', 1024, 64)`).dispose();
  context.dispose();
  runtime.dispose();
}

interface Session {
  runtime: QuickJSRuntime;
  context: QuickJSContext;
  guest: QuickJSHandle;
}

let session: Session | null = null;

/** The page's own bound on one answer, with room for the answer's wrapping of it. */
const answerLimit = (bounds: AnswerBounds) => 2 * bounds.answerChars + 4096;

function stopped(context: QuickJSContext, error: QuickJSHandle, deadline: number, phase: "evaluate" | "extract"): SandboxToPage {
  if (Date.now() >= deadline) return { type: "fault", fault: "timeout" };
  let message: string;
  try {
    const dumped = context.dump(error) as { message?: unknown } | unknown;
    message = String(typeof dumped === "object" && dumped !== null && "message" in dumped ? dumped.message : dumped);
  } catch {
    // Nothing left to even read the error with.
    return { type: "fault", fault: "memory" };
  } finally {
    error.dispose();
  }
  if (message === "out of memory") return { type: "fault", fault: "memory" };
  return { type: "fault", fault: phase, detail: message.slice(0, 2000) };
}

/** Calls one of the guest's operations under the deadline; its answer, or null when it has none yet. */
function call(
  { runtime, context, guest }: Session,
  name: string,
  args: (string | number)[],
  deadline: number,
  bounds: AnswerBounds,
  phase: "evaluate" | "extract",
): SandboxToPage | null {
  runtime.setInterruptHandler(shouldInterruptAfterDeadline(deadline));
  const operation = context.getProp(guest, name);
  const handles = args.map((arg) => (typeof arg === "string" ? context.newString(arg) : context.newNumber(arg)));
  const result = context.callFunction(operation, guest, ...handles);
  operation.dispose();
  for (const handle of handles) handle.dispose();
  if (result.error) return stopped(context, result.error, deadline, phase);
  const answer = context.typeof(result.value) === "string" ? context.getString(result.value) : null;
  result.value.dispose();
  if (answer === null) return null;
  if (answer.length > answerLimit(bounds)) return { type: "fault", fault: phase === "evaluate" ? "requestTooLarge" : "resultTooLarge" };
  return JSON.parse(answer) as SandboxToPage;
}

function open(module: QuickJSWASMModule, memoryBytes: number, deadline: number): Session | SandboxToPage {
  const runtime = module.newRuntime();
  runtime.setMemoryLimit(Math.min(memoryBytes, ENGINE_MEMORY_CAP_BYTES));
  runtime.setInterruptHandler(shouldInterruptAfterDeadline(deadline));
  const context = runtime.newContext();
  const made = context.evalCode(`(${sandboxGuest.toString()})()`, "sandbox.js");
  if (made.error) return stopped(context, made.error, deadline, "evaluate");
  return { runtime, context, guest: made.value };
}

function evaluate(module: QuickJSWASMModule, message: Extract<PageToSandbox, { type: "evaluate" }>): SandboxToPage | null {
  const deadline = Date.now() + message.limitMs;
  const opened = open(module, message.memoryBytes, deadline);
  if ("type" in opened) return opened;
  session = opened;
  const { bounds } = message;
  return call(opened, "evaluate", [message.code, JSON.stringify(message.vars), bounds.answerChars, bounds.detailChars], deadline, bounds, "evaluate");
}

function extract(message: Extract<PageToSandbox, { type: "extract" }>): SandboxToPage | null {
  if (session === null) return null;
  const deadline = Date.now() + message.limitMs;
  const { bounds } = message;
  const valueJson = JSON.stringify(message.value) ?? "null";
  const started = call(session, "extract", [valueJson, bounds.answerChars, bounds.detailChars], deadline, bounds, "extract");
  if (started !== null) return started;
  // The extractor's awaited work, and whatever the code queued before: all of it within this
  // exchange's deadline and the run's memory.
  const jobs = session.runtime.executePendingJobs(-1);
  if (jobs.error) return stopped(jobs.error.context, jobs.error, deadline, "extract");
  // Without timers nothing else can settle it: a result still open stays unanswered until the page's limit.
  return call(session, "settled", [], deadline, bounds, "extract");
}

self.onmessage = (event: MessageEvent<EngineHandover | PageToSandbox>) => {
  const message = event.data;
  if (message.type === "engine") {
    engine ??= instantiate(message.engine);
    return;
  }
  void engine?.then((module) => {
    const answer = message.type === "evaluate" ? evaluate(module, message) : extract(message);
    if (answer !== null) post(answer);
  });
};
