// A few slots shared by slow native jobs, first come first served. A job that outlasts its time
// limit gives its slot back anyway, so one stuck command cannot hold the others up.

export interface SlotLimiter {
  /** The job's answer, or null when it failed or took longer than `limitMs`. */
  run<T>(job: () => Promise<T | null>, limitMs: number): Promise<T | null>;
}

export function createSlotLimiter(slots: number): SlotLimiter {
  let free = slots;
  const waiting: (() => void)[] = [];
  const acquire = (): Promise<void> => {
    if (free > 0) {
      free--;
      return Promise.resolve();
    }
    return new Promise((resolve) => waiting.push(resolve));
  };
  const release = () => {
    const next = waiting.shift();
    if (next) next();
    else free++;
  };

  return {
    async run(job, limitMs) {
      await acquire();
      let timer: ReturnType<typeof setTimeout> | undefined;
      const timeout = new Promise<null>((resolve) => {
        timer = setTimeout(() => resolve(null), limitMs);
      });
      try {
        return await Promise.race([job().catch(() => null), timeout]);
      } finally {
        clearTimeout(timer);
        release();
      }
    },
  };
}
