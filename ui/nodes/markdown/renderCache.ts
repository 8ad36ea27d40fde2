// A least-recently-used cache bounded by entry count and by the memory its texts hold, so that
// committing a large text many times cannot grow it without limit.

export interface CacheLimits {
  maxEntries: number;
  /** UTF-16 code units of keys and values together. */
  maxUnits: number;
}

export class SizedLruCache<V> {
  private readonly entries = new Map<string, { value: V; units: number }>();
  private totalUnits = 0;

  constructor(
    private readonly limits: CacheLimits,
    private readonly unitsOf: (key: string, value: V) => number,
  ) {}

  get size(): number {
    return this.entries.size;
  }

  get units(): number {
    return this.totalUnits;
  }

  /** The value, moved to the most recent place. */
  get(key: string): V | undefined {
    const entry = this.entries.get(key);
    if (!entry) return undefined;
    this.entries.delete(key);
    this.entries.set(key, entry);
    return entry.value;
  }

  set(key: string, value: V): void {
    this.delete(key);
    const units = this.unitsOf(key, value);
    this.entries.set(key, { value, units });
    this.totalUnits += units;
    for (const [oldest, entry] of this.entries) {
      if (this.entries.size <= this.limits.maxEntries && this.totalUnits <= this.limits.maxUnits) break;
      if (oldest === key) break; // the newest entry stays even when it alone is over the bound
      this.entries.delete(oldest);
      this.totalUnits -= entry.units;
    }
  }

  /** Counts an entry's units again after its value grew in place. */
  remeasure(key: string): void {
    const entry = this.entries.get(key);
    if (!entry) return;
    const units = this.unitsOf(key, entry.value);
    this.totalUnits += units - entry.units;
    entry.units = units;
  }

  delete(key: string): void {
    const entry = this.entries.get(key);
    if (!entry) return;
    this.entries.delete(key);
    this.totalUnits -= entry.units;
  }

  clear(): void {
    this.entries.clear();
    this.totalUnits = 0;
  }
}
