// How long a record waits before its next status poll.

export const FIRST_POLL_DELAY_MS = 10_000;
export const POLL_INTERVAL_SOCKET_OPEN_MS = 60_000;
export const POLL_INTERVAL_SOCKET_CLOSED_MS = 15_000;
export const PAUSE_RETRY_MS = 30_000;
export const MAX_POLL_FAILURES = 40;
const FAILURE_WAIT_BASE_MS = 2_000;
const FAILURE_WAIT_CAP_MS = 30_000;

/** After the n-th failed poll in a row: 4, 8, 16, then 30 seconds. */
export function failedPollWait(attempts: number): number {
  return Math.min(FAILURE_WAIT_CAP_MS, FAILURE_WAIT_BASE_MS * 2 ** attempts);
}
