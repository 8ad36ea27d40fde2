// Pending writes of one store file: the latest value per key, written together when the file's one
// timer fires (each write restarts it) or when flushed. Writes that keep coming (a task's progress
// every second) would restart the timer for good and leave the file unwritten until they stop, so a
// pending value waits at most STORE_WRITE_MAX_WAIT_MS. Entries that could not be written (a full
// disk) are tried again every STORE_WRITE_RETRY_MS until they land, so that they do not wait for a
// change that may never come.

export type PendingEntry = [key: string, value: unknown];

export interface WriteOutcome {
  /** Entries that could not be written; they are kept for the next write unless changed meanwhile. */
  failed: PendingEntry[];
  /** The first failure's text, or null. */
  error: string | null;
}

export type WriteEntries = (entries: PendingEntry[]) => Promise<WriteOutcome>;

export const STORE_WRITE_DELAY_MS = 600;
export const STORE_WRITE_MAX_WAIT_MS = 5000;
export const STORE_WRITE_RETRY_MS = 2000;

export class DelayedWriter {
  private readonly pending = new Map<string, unknown>();
  /** Bumped on every local change of a key, so a failed write is only retried while still current. */
  private readonly revisions = new Map<string, number>();
  private revision = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  /** When the oldest value still pending was scheduled, or null when nothing waits. */
  private waitingSince: number | null = null;
  /** Writes started and not yet finished (a timer's write may still run when a flush is asked for). */
  private readonly running = new Set<Promise<WriteOutcome>>();
  /** Per key, how many of the running writes carry it. */
  private readonly writing = new Map<string, number>();
  /** Per key, those waiting for nothing of it to be left to write. */
  private readonly waiters = new Map<string, (() => void)[]>();

  constructor(
    private readonly write: WriteEntries,
    private readonly delayMs = STORE_WRITE_DELAY_MS,
    private readonly maxWaitMs = STORE_WRITE_MAX_WAIT_MS,
    private readonly retryMs = STORE_WRITE_RETRY_MS,
  ) {}

  schedule(key: string, value: unknown): void {
    this.pending.set(key, value);
    this.bump(key);
    if (this.timer !== null) clearTimeout(this.timer);
    const now = Date.now();
    this.waitingSince ??= now;
    const delay = Math.min(this.delayMs, Math.max(0, this.waitingSince + this.maxWaitMs - now));
    this.timer = setTimeout(() => void this.writePending(), delay);
  }

  /** Forgets a pending value (the key was deleted). */
  drop(key: string): void {
    this.pending.delete(key);
    this.bump(key);
    this.settleWaiters(key);
  }

  /**
   * Settles once nothing of the key is left to write: its latest value has been written (a failed
   * write's retry included), or the key was deleted.
   */
  written(key: string): Promise<void> {
    if (!this.unwritten(key)) return Promise.resolve();
    return new Promise((resolve) => {
      const waiting = this.waiters.get(key);
      if (waiting) waiting.push(resolve);
      else this.waiters.set(key, [resolve]);
    });
  }

  /** Changes a pending value without counting as a write: the same changes, over a newer stored value. */
  replace(key: string, value: unknown): void {
    if (this.pending.has(key)) this.pending.set(key, value);
  }

  has(key: string): boolean {
    return this.pending.has(key);
  }

  /** Changes whenever the key is written or dropped locally. */
  revisionOf(key: string): number {
    return this.revisions.get(key) ?? 0;
  }

  /**
   * Writes everything pending now, after the writes already under way; rejects with the failure's
   * text when something was not written. A write under way that fails leaves its entries pending, so
   * this flush tries them once more and reports the outcome.
   */
  async flush(): Promise<void> {
    while (this.running.size > 0) await Promise.all(this.running);
    const { error } = await this.writePending();
    if (error !== null) throw error;
  }

  private async writePending(): Promise<WriteOutcome> {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    this.waitingSince = null;
    if (this.pending.size === 0) return { failed: [], error: null };
    const entries = [...this.pending.entries()];
    const taken = new Map(entries.map(([key]) => [key, this.revisionOf(key)]));
    this.pending.clear();
    for (const key of taken.keys()) this.writing.set(key, (this.writing.get(key) ?? 0) + 1);
    const run = this.write(entries).then((outcome) => {
      for (const [key, value] of outcome.failed) {
        if (taken.get(key) === this.revisionOf(key)) this.pending.set(key, value);
      }
      // A change made meanwhile has its own timer running.
      if (outcome.failed.length > 0 && this.pending.size > 0 && this.timer === null) {
        this.timer = setTimeout(() => void this.writePending(), this.retryMs);
      }
      return outcome;
    });
    this.running.add(run);
    try {
      return await run;
    } finally {
      this.running.delete(run);
      for (const key of taken.keys()) {
        const count = this.writing.get(key)! - 1;
        if (count > 0) this.writing.set(key, count);
        else this.writing.delete(key);
        this.settleWaiters(key);
      }
    }
  }

  private unwritten(key: string): boolean {
    return this.pending.has(key) || this.writing.has(key);
  }

  private settleWaiters(key: string): void {
    const waiting = this.waiters.get(key);
    if (!waiting || this.unwritten(key)) return;
    this.waiters.delete(key);
    for (const resolve of waiting) resolve();
  }

  private bump(key: string): void {
    this.revisions.set(key, ++this.revision);
  }
}
