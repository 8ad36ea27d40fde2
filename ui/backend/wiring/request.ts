// The one way a request reaches the backend: base address, bearer token, time limit, and every
// failure as an ApiError.

import { readBodyHead, type BodyHead } from "@/kit";
import { getStoreValue, AUTH_TOKEN_KEY, GUEST_TOKEN_KEY } from "@/persistence";
import { ANSWER_MAX_BYTES, ERROR_ANSWER_MAX_BYTES } from "../model/answerBounds";
import { AnswerTooLargeError, answerValue, ApiError, isTokenErrorCode, statusError, transportError, withoutSecrets } from "../model/apiError";
import { requestUrl } from "../model/addresses";
import { createListeners } from "../model/listeners";
import { backendBase } from "./base";
import { backendRuntime } from "./runtime";

export interface ApiRequestOptions {
  method?: string;
  body?: BodyInit | null;
  headers?: HeadersInit;
  signal?: AbortSignal;
  /** No token is attached. */
  anonymous?: boolean;
  /** After this long without a complete answer the request fails as unanswered. */
  timeoutMs?: number;
  /**
   * A body longer than this many bytes (`ANSWER_MAX_BYTES` unless given) is read no further: an
   * answer fails with `AnswerTooLargeError`, an error answer is told by its start.
   */
  maxAnswerBytes?: number;
}

export const REQUEST_TIMEOUT_MS = 30_000;
/** A generation request may take long to be accepted, but never hangs its task's creation forever. */
export const GENERATE_TIMEOUT_MS = 120_000;

export type AuthErrorListener = (error: ApiError, sentUserToken: boolean, token: string | null) => void;

const authErrorListeners = createListeners<Parameters<AuthErrorListener>>();

/** Told of token errors (40101, 40102) before the request rejects with them. */
export function onAuthError(listener: AuthErrorListener): () => void {
  return authErrorListeners.add(listener);
}

/** A stored token counts only as a non-empty text. */
export function storedToken(key: string): string | null {
  const value = getStoreValue(key);
  return typeof value === "string" && value !== "" ? value : null;
}

function requestHeaders(options: ApiRequestOptions, token: string | null): Headers {
  const headers = new Headers(options.headers);
  const { body } = options;
  if (body !== undefined && body !== null && !(body instanceof FormData) && !headers.has("Content-Type")) {
    headers.set("Content-Type", "application/json");
  }
  headers.set("Accept", "application/json");
  if (token !== null && !headers.has("Authorization")) headers.set("Authorization", `Bearer ${token}`);
  return headers;
}

/** An abort signal that fires on the caller's abort and after the time limit. */
function limitedSignal(caller: AbortSignal | undefined, timeoutMs: number) {
  const controller = new AbortController();
  const { clock } = backendRuntime();
  let timedOut = false;
  const abort = () => controller.abort();
  if (caller?.aborted) abort();
  caller?.addEventListener("abort", abort);
  const timer = clock.setTimeout(() => {
    timedOut = true;
    abort();
  }, timeoutMs);
  return {
    signal: controller.signal,
    timedOut: () => timedOut,
    release() {
      clock.clearTimeout(timer);
      caller?.removeEventListener("abort", abort);
    },
  };
}

const transportMessage = (error: unknown) => (error instanceof Error ? error.message : String(error));

async function send(path: string, options: ApiRequestOptions, token: string | null): Promise<unknown> {
  const timeoutMs = options.timeoutMs ?? REQUEST_TIMEOUT_MS;
  const limit = limitedSignal(options.signal, timeoutMs);
  const unanswered = (error: unknown) =>
    transportError(limit.timedOut() ? `请求超时（${Math.round(timeoutMs / 1000)} 秒）` : transportMessage(error));
  try {
    let response: Response;
    try {
      response = await backendRuntime().fetch(requestUrl(backendBase(), path), {
        method: options.method ?? "GET",
        body: options.body ?? null,
        headers: requestHeaders(options, token),
        signal: limit.signal,
      });
    } catch (error) {
      throw unanswered(error);
    }
    const maxBytes = options.maxAnswerBytes ?? ANSWER_MAX_BYTES;
    if (!response.ok) {
      const { text, complete } = await readBodyHead(response, Math.min(maxBytes, ERROR_ANSWER_MAX_BYTES)).catch(() => ({ text: "", complete: true }));
      throw statusError(response.status, response.statusText, text, complete);
    }
    let answer: BodyHead;
    try {
      answer = await readBodyHead(response, maxBytes);
    } catch (error) {
      throw unanswered(error);
    }
    if (!answer.complete) throw new AnswerTooLargeError(response.status, maxBytes);
    // Parsed once, here; callers take the value as it is.
    return answerValue(response.status, answer.text);
  } finally {
    limit.release();
  }
}

/** Sends the request and answers the parsed JSON body (null when empty). Failures are ApiErrors. */
export async function apiRequest<T = unknown>(path: string, options: ApiRequestOptions = {}): Promise<T> {
  const token = options.anonymous ? null : storedToken(AUTH_TOKEN_KEY);
  try {
    return (await send(path, options, token)) as T;
  } catch (error) {
    if (!(error instanceof ApiError)) throw error;
    // Error texts reach toasts and forms; no token may travel with them.
    const safe = withoutSecrets(error, [token, storedToken(AUTH_TOKEN_KEY), storedToken(GUEST_TOKEN_KEY)]);
    if (isTokenErrorCode(safe.code)) authErrorListeners.notify(safe, token !== null, token);
    throw safe;
  }
}
