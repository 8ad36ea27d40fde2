// One sandbox worker per run of model code, each with its own instance of the engine the page
// compiled once. The code's engine keeps to the run's memory and stops the code at each exchange's
// deadline; the page ends the worker at the same limit in any case, so the page itself never waits.

import { CustomModelError } from "@/backend";
import { parseBoundedJson, textStart } from "@/kit";
import { evaluateFailed, extractFailed, memoryExceeded, noTimers, RuntimeMessage } from "../model/messages";
import {
  ANSWER_MAX_DEPTH,
  REQUEST_BOUNDS,
  RESULT_BOUNDS,
  type AnswerBounds,
  type DescribedRequest,
  type EngineHandover,
  type PageToSandbox,
  type SandboxFault,
  type SandboxLimits,
  type SandboxToPage,
} from "../model/sandboxProtocol";
import { compiledEngine } from "./engine";

// Built from ../sandbox/worker.ts.
const SANDBOX_SCRIPT = "/model-sandbox.js";

const FAULT_MESSAGES: Partial<Record<SandboxFault, string>> = {
  notObject: RuntimeMessage.NOT_OBJECT,
  noRequest: RuntimeMessage.NO_REQUEST,
  badUrl: RuntimeMessage.BAD_URL,
  badMethod: RuntimeMessage.BAD_METHOD,
  badHeaders: RuntimeMessage.BAD_HEADERS,
  badExtractor: RuntimeMessage.BAD_EXTRACTOR,
  requestTooLarge: RuntimeMessage.REQUEST_TOO_LARGE,
  resultTooLarge: RuntimeMessage.RESULT_TOO_LARGE,
};

type Phase = "evaluate" | "extract";

function phaseFailure(phase: Phase, detail: string): CustomModelError {
  return phase === "evaluate" ? evaluateFailed(detail) : extractFailed(detail);
}

const timeoutError = (phase: Phase) =>
  new CustomModelError(phase === "evaluate" ? RuntimeMessage.EVALUATE_TIMEOUT : RuntimeMessage.EXTRACT_TIMEOUT);

function faultError(answer: Extract<SandboxToPage, { type: "fault" }>, bounds: AnswerBounds, phase: Phase, limits: SandboxLimits): CustomModelError {
  if (answer.fault === "timeout") return timeoutError(phase);
  if (answer.fault === "memory") return memoryExceeded(limits.memoryBytes);
  const detail = typeof answer.detail === "string" ? textStart(answer.detail, bounds.detailChars) : "";
  if (answer.fault === "noTimer") return noTimers(detail);
  const message = Object.hasOwn(FAULT_MESSAGES, answer.fault) ? FAULT_MESSAGES[answer.fault] : undefined;
  if (message !== undefined) return new CustomModelError(message);
  return phaseFailure(answer.fault === "extract" ? "extract" : "evaluate", detail);
}

/** The sandbox's JSON text as data, checked again here: the code can write into the channel itself. */
function answerData(text: unknown, bounds: AnswerBounds, tooLarge: string, phase: Phase): unknown {
  const parsed = parseBoundedJson(text, { maxChars: bounds.answerChars, maxDepth: ANSWER_MAX_DEPTH });
  if (parsed.ok) return parsed.value;
  if (parsed.reason === "tooLong") throw new CustomModelError(tooLarge);
  if (parsed.reason === "tooDeep") throw new CustomModelError(RuntimeMessage.TOO_DEEP);
  throw phaseFailure(phase, `unexpected ${parsed.reason}`);
}

/** A worker with the engine handed over as its first message, before any run's. */
async function startWorker(): Promise<Worker> {
  const engine = await compiledEngine();
  const worker = new Worker(SANDBOX_SCRIPT);
  const handover: EngineHandover = { type: "engine", engine };
  worker.postMessage(handover);
  return worker;
}

// A worker started ahead, so that a run waits neither for the script nor for its engine.
let spare: Promise<Worker> | null = null;

function takeWorker(): Promise<Worker> {
  // A spare whose start failed (the engine could not be loaded then) gets one more try.
  const worker = (spare ?? startWorker()).catch(() => startWorker());
  spare = startWorker();
  // Its failure is met by the run that takes it.
  spare.catch(() => {});
  return worker;
}

export interface EvaluatedCode {
  request: DescribedRequest;
  hasExtractor: boolean;
}

export class SandboxRun {
  private readonly worker = takeWorker();

  constructor(private readonly limits: SandboxLimits) {}

  async evaluate(code: string, vars: Record<string, unknown>): Promise<EvaluatedCode> {
    const bounds = REQUEST_BOUNDS;
    const { evaluateMs: limitMs, memoryBytes } = this.limits;
    const message = { type: "evaluate", code, vars, bounds, limitMs, memoryBytes } as const;
    const { request, hasExtractor } = await this.ask(message, "evaluate", "request");
    return { request: answerData(request, bounds, RuntimeMessage.REQUEST_TOO_LARGE, "evaluate") as DescribedRequest, hasExtractor };
  }

  async extract(value: unknown): Promise<unknown> {
    const bounds = RESULT_BOUNDS;
    const { json } = await this.ask({ type: "extract", value, bounds, limitMs: this.limits.extractMs }, "extract", "extracted");
    return json === undefined ? undefined : answerData(json, bounds, RuntimeMessage.RESULT_TOO_LARGE, "extract");
  }

  close(): void {
    void this.worker.then(
      (worker) => worker.terminate(),
      () => {},
    );
  }

  private async ask<K extends SandboxToPage["type"]>(
    message: PageToSandbox,
    phase: Phase,
    wanted: K,
  ): Promise<Extract<SandboxToPage, { type: K }>> {
    const answer = await this.exchange(message, phase);
    if (answer.type === wanted) return answer as Extract<SandboxToPage, { type: K }>;
    // Anything out of turn counts as the code's failure.
    throw answer.type === "fault" ? faultError(answer, message.bounds, phase, this.limits) : phaseFailure(phase, `unexpected ${answer.type}`);
  }

  private async exchange(message: PageToSandbox, phase: Phase): Promise<SandboxToPage> {
    const worker = await this.worker.catch((error: unknown) => {
      throw phaseFailure(phase, textStart(String(error instanceof Error ? error.message : error), message.bounds.detailChars));
    });
    return new Promise((resolve, reject) => {
      const settle = () => {
        clearTimeout(timer);
        worker.onmessage = null;
        worker.onerror = null;
      };
      const timer = setTimeout(() => {
        settle();
        worker.terminate();
        reject(timeoutError(phase));
      }, message.limitMs);
      worker.onmessage = (event: MessageEvent<SandboxToPage>) => {
        settle();
        resolve(event.data);
      };
      // A script or engine that failed to load, or the worker itself failing; its text may be of
      // any length.
      worker.onerror = (event: ErrorEvent) => {
        event.preventDefault();
        settle();
        worker.terminate();
        reject(phaseFailure(phase, textStart(String(event.message), message.bounds.detailChars)));
      };
      try {
        worker.postMessage(message);
      } catch (error) {
        settle();
        reject(error);
      }
    });
  }
}
