import { textHead } from "@/kit";
import { showToast } from "./toasts";

/**
 * What an error shows at most: a peer's message (a backend's, a custom model service's) may be
 * megabytes long, and laying out such a text stalls the page for seconds.
 */
export const ERROR_TEXT_MAX_CHARS = 1_000;

/** A text for any thrown value, its start when it is long; the fallback when the value gives none. */
export function errorMessageOf(error: unknown, fallback: string): string {
  return textHead(fullMessageOf(error, fallback), ERROR_TEXT_MAX_CHARS);
}

function fullMessageOf(error: unknown, fallback: string): string {
  if (error instanceof Error) return error.message || error.name || fallback;
  if (typeof error === "string") return error || fallback;
  if (typeof error === "object" && error !== null) {
    const { message } = error as { message?: unknown };
    if (typeof message === "string" && message !== "") return message;
  }
  try {
    const text = JSON.stringify(error);
    return text === undefined || text === "{}" ? fallback : text;
  } catch {
    return fallback;
  }
}

/** An error toast that stays until the user closes it. */
export function showErrorToast(error: unknown, fallback: string): void {
  showToast("error", errorMessageOf(error, fallback), { duration: Infinity });
}
