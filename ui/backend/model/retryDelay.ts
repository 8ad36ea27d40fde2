// Waits that double after every failure up to a ceiling, and start over after a success.

export class RetryDelay {
  private current: number;

  constructor(
    private readonly first: number,
    private readonly ceiling: number,
  ) {
    this.current = first;
  }

  /** The wait before the next try; the one after it is twice as long, at most the ceiling. */
  take(): number {
    const wait = this.current;
    this.current = Math.min(this.current * 2, this.ceiling);
    return wait;
  }

  reset(): void {
    this.current = this.first;
  }
}
