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
//                 "timeout" | "memory" | "evaluate" | "extract", detail } when the engine stops;
//                 "memory" also in place of any answer once the run's memory has run out.

import engineVariant from "@jitl/quickjs-wasmfile-release-sync";
import {
  newQuickJSWASMModuleFromVariant,
  newVariant,
  type QuickJSContext,
  type QuickJSHandle,
  type QuickJSRuntime,
  type QuickJSWASMModule,
} from "quickjs-emscripten-core";
import { type AnswerBounds, type EngineHandover, type PageToSandbox, type SandboxToPage } from "../model/sandboxProtocol";
import { engineMemory, type EngineMemory } from "./engineMemory";
import { sandboxGuest } from "./guest";

const post = (answer: SandboxToPage) => self.postMessage(answer);

interface Engine {
  module: QuickJSWASMModule;
  memory: EngineMemory;
}

// This worker's own instance of the page's compiled engine, with a memory of its own that cannot
// grow past the run's cap, whatever the engine's own accounting says.
function instantiate(compiled: WebAssembly.Module): Promise<Engine> {
  const memory = engineMemory();
  const variant = newVariant(engineVariant, { wasmModule: compiled, wasmMemory: memory.memory });
  return newQuickJSWASMModuleFromVariant(variant).then((module) => {
    warmUp(module);
    return { module, memory };
  });
}

let engine: Promise<Engine> | null = null;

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
  memory: EngineMemory;
}

let session: Session | null = null;

const MEMORY_FAULT: SandboxToPage = { type: "fault", fault: "memory" };

/** The page's own bound on one answer, with room for the answer's wrapping of it. */
const answerLimit = (bounds: AnswerBounds) => 2 * bounds.answerChars + 4096;

/** Stops the code at the exchange's deadline, and at once when its memory has run out. */
function interruptAt(runtime: QuickJSRuntime, memory: EngineMemory, deadline: number): void {
  runtime.setInterruptHandler(() => memory.exhausted() || Date.now() >= deadline);
}

/** The text of an error the code's engine threw, or null when nothing is left to even read it with. */
function errorText(context: QuickJSContext, error: QuickJSHandle): string | null {
  try {
    const dumped = context.dump(error) as { message?: unknown } | unknown;
    return String(typeof dumped === "object" && dumped !== null && "message" in dumped ? dumped.message : dumped);
  } catch {
    return null;
  }
}

function stopped(context: QuickJSContext, memory: EngineMemory, error: QuickJSHandle, deadline: number, phase: "evaluate" | "extract"): SandboxToPage {
  try {
    if (memory.exhausted()) return MEMORY_FAULT;
    if (Date.now() >= deadline) return { type: "fault", fault: "timeout" };
    const message = errorText(context, error);
    if (message === null || message === "out of memory") return MEMORY_FAULT;
    return { type: "fault", fault: phase, detail: message.slice(0, 2000) };
  } finally {
    error.dispose();
  }
}

/** Calls one of the guest's operations under the deadline; its answer, or null when it has none yet. */
function call(
  session: Session,
  name: string,
  args: (string | number)[],
  deadline: number,
  bounds: AnswerBounds,
  phase: "evaluate" | "extract",
): SandboxToPage | null {
  const { runtime, context, guest, memory } = session;
  interruptAt(runtime, memory, deadline);
  const operation = context.getProp(guest, name);
  const handles = args.map((arg) => (typeof arg === "string" ? context.newString(arg) : context.newNumber(arg)));
  const result = context.callFunction(operation, guest, ...handles);
  operation.dispose();
  for (const handle of handles) handle.dispose();
  if (result.error) return stopped(context, memory, result.error, deadline, phase);
  const answer = context.typeof(result.value) === "string" ? context.getString(result.value) : null;
  result.value.dispose();
  if (memory.exhausted()) return MEMORY_FAULT;
  if (answer === null) return null;
  if (answer.length > answerLimit(bounds)) return { type: "fault", fault: phase === "evaluate" ? "requestTooLarge" : "resultTooLarge" };
  return JSON.parse(answer) as SandboxToPage;
}

function open({ module, memory }: Engine, memoryBytes: number, deadline: number): Session | SandboxToPage {
  memory.capRun(memoryBytes);
  const runtime = module.newRuntime();
  interruptAt(runtime, memory, deadline);
  const context = runtime.newContext();
  const made = context.evalCode(`(${sandboxGuest.toString()})()`, "sandbox.js");
  if (made.error) return stopped(context, memory, made.error, deadline, "evaluate");
  return { runtime, context, guest: made.value, memory };
}

function evaluate(engine: Engine, message: Extract<PageToSandbox, { type: "evaluate" }>): SandboxToPage | null {
  const deadline = Date.now() + message.limitMs;
  const opened = open(engine, message.memoryBytes, deadline);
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
  if (jobs.error) return stopped(jobs.error.context, session.memory, jobs.error, deadline, "extract");
  // A job's failure only rejects a promise: a run that ran out of memory in one gives no answer.
  if (session.memory.exhausted()) return MEMORY_FAULT;
  // Without timers nothing else can settle it: a result still open stays unanswered until the page's limit.
  return call(session, "settled", [], deadline, bounds, "extract");
}

self.onmessage = (event: MessageEvent<EngineHandover | PageToSandbox>) => {
  const message = event.data;
  if (message.type === "engine") {
    engine ??= instantiate(message.engine);
    return;
  }
  void engine?.then((instance) => {
    const answer = message.type === "evaluate" ? evaluate(instance, message) : extract(message);
    if (answer !== null) post(answer);
  });
};
