/** Waits for the work to settle, but no longer than `ms`; its outcome is ignored either way. */
export function settleWithin(work: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    void work.then(
      () => {},
      () => {},
    ).then(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}
