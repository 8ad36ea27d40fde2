// The messages between the page and the sandbox worker (built from ui/settings/runtime/sandbox/ into
// model-sandbox.js). Besides the engine the page hands over, only plain data crosses in either
// direction, and what comes back is JSON text within bounds that the page states with each message
// and checks again: an extractor returning hundreds of megabytes passed every time limit and then
// held the page.

export interface SandboxLimits {
  /** Evaluating the code, from handing it over to its request description. */
  evaluateMs: number;
  /** One extractor call, until its (awaited) result is back. */
  extractMs: number;
  /** What the code's engine may allocate in all, for the whole run. */
  memoryBytes: number;
}

export const DEFAULT_SANDBOX_LIMITS: SandboxLimits = { evaluateMs: 5_000, extractMs: 30_000, memoryBytes: 256 * 1024 * 1024 };

/**
 * The most the engine's memory may ever grow to, whatever a run asks for: the largest run's bound
 * and, besides it, the engine's own data and stack.
 */
export const ENGINE_MEMORY_CAP_BYTES = DEFAULT_SANDBOX_LIMITS.memoryBytes + 64 * 1024 * 1024;

/** How much the sandbox may hand back, as JSON text. */
export interface AnswerBounds {
  /** The answer's JSON text, in code units. */
  answerChars: number;
  /** The text of a failure of the code, in code units; the rest is cut off. */
  detailChars: number;
}

/** A request may carry the page's own media inline. */
export const REQUEST_BOUNDS: AnswerBounds = { answerChars: 16 * 1024 * 1024, detailChars: 2_000 };
/** A result comes from a response of at most 2 MiB (the probe's limit), with room for its JSON form. */
export const RESULT_BOUNDS: AnswerBounds = { answerChars: 4 * 1024 * 1024, detailChars: 2_000 };
/** Deeper answers would overflow the recursive walks that read them. */
export const ANSWER_MAX_DEPTH = 64;

/**
 * The page's first message to each worker: the engine, compiled once by the page. Each worker makes
 * its own instance and memory of it, so that nothing of one run reaches the next.
 */
export interface EngineHandover {
  type: "engine";
  engine: WebAssembly.Module;
}

/** `limitMs` is the exchange's own time: the engine stops the code there even if the page cannot. */
export type PageToSandbox =
  | { type: "evaluate"; code: string; vars: Record<string, unknown>; bounds: AnswerBounds; limitMs: number; memoryBytes: number }
  | { type: "extract"; value: unknown; bounds: AnswerBounds; limitMs: number };

/** A header value: a text, or a list substituted item by item and then joined as text. */
export type DescribedHeader = [name: string, value: string | unknown[]];

/** The code's request as the sandbox read it, placeholders still in. */
export interface DescribedRequest {
  url: string;
  method?: string;
  headers: DescribedHeader[];
  /** A text as written, else the body as JSON data. */
  body?: unknown;
}

export type SandboxFault =
  | "evaluate"
  | "extract"
  | "notObject"
  | "noRequest"
  | "badUrl"
  | "badMethod"
  | "badHeaders"
  | "badExtractor"
  | "requestTooLarge"
  | "resultTooLarge"
  /** The exchange ran past its time. */
  | "timeout"
  /** The code asked for more memory than the run's bound. */
  | "memory"
  /** The code called a timer, which it has none of; `detail` names it. */
  | "noTimer";

export type SandboxToPage =
  /** `request`: the DescribedRequest as JSON text. */
  | { type: "request"; request: string; hasExtractor: boolean }
  /** `json`: the extractor's result as JSON text; absent when JSON has no form for it (undefined, a function). */
  | { type: "extracted"; json?: string }
  | { type: "fault"; fault: SandboxFault; detail?: string };
