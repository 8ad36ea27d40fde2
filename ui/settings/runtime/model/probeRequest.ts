// The one request a run sends: the code's description with its placeholders filled.

import { CustomModelError } from "@/backend";
import { RuntimeMessage } from "./messages";
import { REQUEST_BOUNDS, type DescribedRequest } from "./sandboxProtocol";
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

/** Its texts in code units: what crosses to the native side. */
function requestChars({ url, method, headers, body }: OutgoingRequest): number {
  return headers.reduce((sum, { name, value }) => sum + name.length + value.length, url.length + method.length + (body?.length ?? 0));
}

/**
 * The description with its placeholders filled, within the bound the description itself had: past it
 * the run fails with the request-too-large error while filling, and nothing is sent.
 */
export function fillRequest(described: DescribedRequest, texts: ReadonlyMap<string, string>, maxChars = REQUEST_BOUNDS.answerChars): FilledRequest {
  const fill = new Substitution(texts, maxChars);
  const url = fill.text(described.url);
  const method = (described.method ?? "GET").trim().toUpperCase() || "GET";
  const headers = described.headers.map(([name, value]) => ({ name, value: String(fill.deep(value)) }));
  const request: OutgoingRequest = { url, method, headers };
  if (described.body !== undefined) {
    const body = fill.deep(described.body);
    request.body = typeof body === "string" ? body : JSON.stringify(body);
  }
  // A body as JSON may come out longer than its texts.
  if (requestChars(request) > maxChars) throw new CustomModelError(RuntimeMessage.REQUEST_TOO_LARGE);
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
