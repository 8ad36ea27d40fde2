// The messages between the page and the sandbox worker (ui/public/model-sandbox.js). Only plain
// data crosses in either direction.

export interface SandboxLimits {
  /** Evaluating the code, from handing it over to its request description. */
  evaluateMs: number;
  /** One extractor call, until its (awaited) result is back. */
  extractMs: number;
}

export const DEFAULT_SANDBOX_LIMITS: SandboxLimits = { evaluateMs: 5_000, extractMs: 30_000 };

export type PageToSandbox =
  | { type: "evaluate"; code: string; vars: Record<string, unknown> }
  | { type: "extract"; value: unknown };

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

export type SandboxFault = "evaluate" | "extract" | "notObject" | "noRequest" | "badUrl" | "badMethod" | "badHeaders" | "badExtractor";

export type SandboxToPage =
  | { type: "request"; request: DescribedRequest; hasExtractor: boolean }
  | { type: "extracted"; value: unknown }
  | { type: "fault"; fault: SandboxFault; detail?: string };
