import { showToast } from "./toasts";

/** A text for any thrown value; the fallback when the value gives none. */
export function errorMessageOf(error: unknown, fallback: string): string {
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
