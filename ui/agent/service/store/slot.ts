// One service operation at a time per page: a request that arrives while another runs is dropped
// (after that one ends), never queued behind it. Failures are swallowed here; each operation has
// already reported its own.

export interface ServiceSlot {
  run(work: () => Promise<void>): Promise<void>;
  busy(): boolean;
}

export function createServiceSlot(): ServiceSlot {
  let current: Promise<void> | null = null;
  return {
    async run(work) {
      if (current) {
        await current;
        return;
      }
      current = work().catch(() => {});
      try {
        await current;
      } finally {
        current = null;
      }
    },
    busy: () => current !== null,
  };
}
