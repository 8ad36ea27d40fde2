// A call made a while after the last of a run of requests, and at least every so often while they
// keep coming, so that a steady stream of them (someone typing) is still acted on as it goes.

export interface PacedCall {
  /** Asks for the call: `delayMs` from now, or sooner when the oldest unanswered request is `maxWaitMs` old. */
  request(): void;
  /** Drops the call asked for, if any. */
  cancel(): void;
}

export function pacedCall(run: () => void, delayMs: number, maxWaitMs: number): PacedCall {
  let timer: ReturnType<typeof setTimeout> | null = null;
  /** When the oldest request not yet answered was made. */
  let waitingSince = 0;
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  return {
    request() {
      const now = Date.now();
      if (timer === null) waitingSince = now;
      cancel();
      timer = setTimeout(
        () => {
          timer = null;
          run();
        },
        Math.min(delayMs, Math.max(0, waitingSince + maxWaitMs - now)),
      );
    },
    cancel,
  };
}
