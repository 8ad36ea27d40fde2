// One sandbox worker per run of model code. A run that overruns its limit is ended by terminating
// the worker, which stops even a synchronous endless loop, while the page itself never waits.

import { CustomModelError } from "@/backend";
import { parseBoundedJson } from "@/kit";
import { evaluateFailed, extractFailed, RuntimeMessage } from "../model/messages";
import {
  ANSWER_MAX_DEPTH,
  REQUEST_BOUNDS,
  RESULT_BOUNDS,
  type AnswerBounds,
  type DescribedRequest,
  type PageToSandbox,
  type SandboxFault,
  type SandboxLimits,
  type SandboxToPage,
} from "../model/sandboxProtocol";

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

function faultError(answer: Extract<SandboxToPage, { type: "fault" }>, bounds: AnswerBounds): CustomModelError {
  const message = Object.hasOwn(FAULT_MESSAGES, answer.fault) ? FAULT_MESSAGES[answer.fault] : undefined;
  if (message !== undefined) return new CustomModelError(message);
  const detail = typeof answer.detail === "string" ? answer.detail.slice(0, bounds.detailChars) : "";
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

// A worker loaded ahead, so that a run does not wait for the script to start.
let spare: Worker | null = null;

function takeWorker(): Worker {
  const worker = spare ?? new Worker(SANDBOX_SCRIPT);
  spare = new Worker(SANDBOX_SCRIPT);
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
    const { request, hasExtractor } = await this.ask({ type: "evaluate", code, vars, bounds }, "evaluate", "request");
    return { request: answerData(request, bounds, RuntimeMessage.REQUEST_TOO_LARGE, "evaluate") as DescribedRequest, hasExtractor };
  }

  async extract(value: unknown): Promise<unknown> {
    const bounds = RESULT_BOUNDS;
    const { json } = await this.ask({ type: "extract", value, bounds }, "extract", "extracted");
    return json === undefined ? undefined : answerData(json, bounds, RuntimeMessage.RESULT_TOO_LARGE, "extract");
  }

  close(): void {
    this.worker.terminate();
  }

  private async ask<K extends SandboxToPage["type"]>(
    message: PageToSandbox,
    phase: Phase,
    wanted: K,
  ): Promise<Extract<SandboxToPage, { type: K }>> {
    const answer = await this.exchange(message, phase);
    if (answer.type === wanted) return answer as Extract<SandboxToPage, { type: K }>;
    // The code itself may post into the channel; anything out of turn counts as its failure.
    throw answer.type === "fault" ? faultError(answer, message.bounds) : phaseFailure(phase, `unexpected ${answer.type}`);
  }

  private exchange(message: PageToSandbox, phase: Phase): Promise<SandboxToPage> {
    const { worker } = this;
    const limitMs = phase === "evaluate" ? this.limits.evaluateMs : this.limits.extractMs;
    return new Promise((resolve, reject) => {
      const settle = () => {
        clearTimeout(timer);
        worker.onmessage = null;
        worker.onerror = null;
      };
      const timer = setTimeout(() => {
        settle();
        worker.terminate();
        reject(new CustomModelError(phase === "evaluate" ? RuntimeMessage.EVALUATE_TIMEOUT : RuntimeMessage.EXTRACT_TIMEOUT));
      }, limitMs);
      worker.onmessage = (event: MessageEvent<SandboxToPage>) => {
        settle();
        resolve(event.data);
      };
      // An error the code threw later (a timer of its own) or a script that failed to load; its
      // text is the code's, of any length.
      worker.onerror = (event: ErrorEvent) => {
        event.preventDefault();
        settle();
        worker.terminate();
        reject(phaseFailure(phase, String(event.message).slice(0, message.bounds.detailChars)));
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
