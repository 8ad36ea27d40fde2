// A leading-edge throttle: the first call of a burst runs at once, later calls within the window
// are dropped.

export function leadingThrottle(windowMs: number, now: () => number = Date.now): () => boolean {
  let lastRun = -Infinity;
  return () => {
    const at = now();
    if (at - lastRun < windowMs) return false;
    lastRun = at;
    return true;
  };
}
