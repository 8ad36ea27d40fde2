// The guest token: acquired once in the main window, retried with growing waits while the backend
// cannot be reached, and replaced when the backend no longer accepts it.

import { flushStores } from "@/persistence";
import { isRecord } from "@/kit";
import { RetryDelay } from "../model/retryDelay";
import { apiRequest } from "./request";
import { backendRuntime, type TimerHandle } from "./runtime";
import { getTokens, setGuestTokenValue } from "./tokens";

const GUEST_TIMEOUT_MS = 10_000;
const FIRST_RETRY_MS = 3_000;
const LONGEST_RETRY_MS = 60_000;

let started = false;
let inFlight: Promise<string | null> | null = null;
let retryTimer: TimerHandle | null = null;
const delay = new RetryDelay(FIRST_RETRY_MS, LONGEST_RETRY_MS);

function cancelRetry(): void {
  if (retryTimer !== null) backendRuntime().clock.clearTimeout(retryTimer);
  retryTimer = null;
}

function resetRetry(): void {
  cancelRetry();
  delay.reset();
}

function scheduleRetry(): void {
  if (!started || retryTimer !== null) return;
  retryTimer = backendRuntime().clock.setTimeout(() => {
    retryTimer = null;
    void acquireGuestToken();
  }, delay.take());
}

async function requestGuestToken(): Promise<string | null> {
  try {
    const answer = await apiRequest("/api/auth/guest", { method: "POST", anonymous: true, timeoutMs: GUEST_TIMEOUT_MS });
    const token = isRecord(answer) && typeof answer.token === "string" && answer.token !== "" ? answer.token : null;
    if (token === null) throw new Error("no guest token");
    await setGuestTokenValue(token);
    await flushStores().catch(() => {});
    resetRetry();
    return token;
  } catch {
    scheduleRetry();
    return null;
  }
}

/** The guest token, fetched when there is none; one request at a time. Never rejects. */
export function acquireGuestToken(): Promise<string | null> {
  const existing = getTokens().guestToken;
  if (existing !== null) {
    resetRetry();
    return Promise.resolve(existing);
  }
  inFlight ??= requestGuestToken().finally(() => (inFlight = null));
  return inFlight;
}

/** Once per page, in the main window only. */
export async function startGuestSession(): Promise<void> {
  if (started) return;
  started = true;
  window.addEventListener("online", () => {
    if (getTokens().guestToken !== null) return;
    resetRetry();
    void acquireGuestToken();
  });
  await acquireGuestToken();
}

/** Drops a guest token the backend refused and fetches a new one. */
export async function resetGuestToken(): Promise<void> {
  if (getTokens().guestToken === null) return;
  resetRetry();
  await setGuestTokenValue(null);
  await acquireGuestToken();
}
