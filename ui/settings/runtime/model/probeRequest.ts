// The one request a run sends: the code's description with its placeholders filled.

import type { DescribedRequest } from "./sandboxProtocol";
import { Substitution } from "./substitute";

/** The shape the native HTTP probe takes. */
export interface OutgoingRequest {
  url: string;
  method: string;
  headers: { name: string; value: string }[];
  body?: string;
}

export interface FilledRequest {
  request: OutgoingRequest;
  /** Placeholder names without a value; the request must not be sent then. */
  missing: string[];
}

export function fillRequest(described: DescribedRequest, texts: ReadonlyMap<string, string>): FilledRequest {
  const fill = new Substitution(texts);
  const url = fill.text(described.url);
  const method = (described.method ?? "GET").trim().toUpperCase() || "GET";
  const headers = described.headers.map(([name, value]) => ({ name, value: String(fill.deep(value)) }));
  const request: OutgoingRequest = { url, method, headers };
  if (described.body !== undefined) {
    const body = fill.deep(described.body);
    request.body = typeof body === "string" ? body : JSON.stringify(body);
  }
  return { request, missing: fill.missing };
}

/** The service's answer as the extractor sees it: JSON when it parses, else the text itself. */
export function responseValue(body: string): unknown {
  if (body.trim() === "") return body;
  try {
    return JSON.parse(body) as unknown;
  } catch {
    return body;
  }
}
