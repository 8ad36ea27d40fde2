// The one error type of backend calls, and how an answer or a transport failure becomes one.

import { isFiniteNumber, isRecord, textStart } from "@/kit";
import { boundText } from "./answerBounds";
import { readCutErrorBody } from "./cutErrorBody";
import { parsedJson } from "./json";

/** The backend's error codes by the names the page gives them. */
export const ErrorCode = {
  UNAUTHORIZED: 40100,
  TOKEN_INVALID: 40101,
  USER_DELETED: 40102,
  INSUFFICIENT_BALANCE: 40201,
  ACCESS_DENIED: 40300,
  /** Unnamed by the backend; a status poll that meets it fails its task. */
  NOT_FOUND: 40400,
} as const;

export const NETWORK_FAILURE_MESSAGE = "网络请求失败，请检查网络状态";

const DETAIL_LIMIT = 500;

export class ApiError extends Error {
  override readonly name = "ApiError";

  constructor(
    message: string,
    /** The HTTP status; 0 when no response arrived. */
    readonly status: number,
    /** The head of the response body, or the transport's message when no response arrived. */
    readonly detail: string,
    /** The backend's numeric error code, or null when the body carried none. */
    readonly code: number | null,
  ) {
    super(message);
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}

/** Codes after which the token that was sent no longer counts. */
export function isTokenErrorCode(code: number | null): boolean {
  return code === ErrorCode.TOKEN_INVALID || code === ErrorCode.USER_DELETED;
}

export function transportError(detail: string): ApiError {
  return new ApiError(NETWORK_FAILURE_MESSAGE, 0, detail, null);
}

/** An answer longer than the request allowed, refused unread. */
export class AnswerTooLargeError extends ApiError {
  constructor(status: number, readonly maxBytes: number) {
    super(`后端返回的内容过大（超过 ${boundText(maxBytes)}），未读取`, status, "", null);
  }
}

/**
 * The value of a whole 2xx answer (null when empty). A text that is no JSON (an HTML page from a
 * proxy, say) fails in the product's words, with the parser's own text after for whoever looks into it.
 */
export function answerValue(status: number, text: string): unknown {
  if (text === "") return null;
  try {
    return JSON.parse(text) as unknown;
  } catch (error) {
    const parserText = error instanceof Error ? error.message : String(error);
    throw new ApiError(`后端返回的内容不是 JSON：${parserText}`, status, textStart(text, DETAIL_LIMIT), null);
  }
}

/** The `message` and `code` of an error body, whole or cut at its bound, as read (null where it has none). */
function errorBodyFields(body: string, complete: boolean): { message: unknown; code: unknown } {
  if (!complete) return readCutErrorBody(body);
  const parsed = parsedJson(body);
  return isRecord(parsed) ? { message: parsed.message, code: parsed.code } : { message: null, code: null };
}

/**
 * The error of a non-2xx answer: the backend's own message and code when its body carries them.
 * `complete` is false for a body read only up to its bound.
 */
export function statusError(status: number, statusText: string, body: string, complete: boolean): ApiError {
  const detail = textStart(body, DETAIL_LIMIT);
  // An HTML error page or plain text carries neither; it is shown as the detail.
  const fields = errorBodyFields(body, complete);
  const code = isFiniteNumber(fields.code) ? fields.code : null;
  const message = typeof fields.message === "string" && fields.message !== "" ? fields.message : `后端返回错误 (${status})：${detail || statusText}`;
  return new ApiError(message, status, detail, code);
}

/** The same error with every secret in its texts masked. */
export function withoutSecrets(error: ApiError, secrets: readonly (string | null)[]): ApiError {
  const mask = (text: string) =>
    secrets.reduce<string>((masked, secret) => (secret ? masked.split(secret).join("***") : masked), text);
  const message = mask(error.message);
  const detail = mask(error.detail);
  if (message === error.message && detail === error.detail) return error;
  return new ApiError(message, error.status, detail, error.code);
}
