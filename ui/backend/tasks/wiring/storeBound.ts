// The time a task has to store its results: the native downloads are told how much of it is left,
// and the page's own work (its downloads, the waits between tries) stops when it runs out.

import { backendRuntime, type TimerHandle } from "../../wiring/runtime";
import { now } from "./records";

export class StoreBound {
  private readonly controller = new AbortController();
  private readonly deadline: number;
  private readonly timer: TimerHandle;

  constructor(ms: number) {
    this.deadline = now() + ms;
    this.timer = backendRuntime().clock.setTimeout(() => this.controller.abort(), ms);
  }

  get signal(): AbortSignal {
    return this.controller.signal;
  }

  get passed(): boolean {
    return this.controller.signal.aborted;
  }

  /** Milliseconds left, at least 1 (a bound that has passed is told by `passed`). */
  timeLeft(): number {
    return Math.max(1, this.deadline - now());
  }

  /** The work's outcome, or a failure with the message once the bound has passed. */
  race<T>(work: Promise<T>, message: string): Promise<T> {
    if (this.passed) return Promise.reject(new Error(message));
    return new Promise<T>((resolve, reject) => {
      const onPassed = () => reject(new Error(message));
      this.signal.addEventListener("abort", onPassed, { once: true });
      work.then(resolve, reject).finally(() => this.signal.removeEventListener("abort", onPassed));
    });
  }

  /** Waits `ms`, or less when the bound passes first. */
  wait(ms: number): Promise<void> {
    const { clock } = backendRuntime();
    return new Promise<void>((resolve) => {
      const done = () => {
        clock.clearTimeout(timer);
        this.signal.removeEventListener("abort", done);
        resolve();
      };
      const timer = clock.setTimeout(done, ms);
      this.signal.addEventListener("abort", done, { once: true });
    });
  }

  /** Lets go of the timer once the results are stored. */
  end(): void {
    backendRuntime().clock.clearTimeout(this.timer);
  }
}
