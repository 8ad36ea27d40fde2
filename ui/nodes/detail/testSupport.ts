// A clock for driving the detail scheduler in tests.

import { createDetailScheduler } from "./store/detailScheduler";

/**
 * Frames and timers that run only when the test says so. With `wholeMilliseconds` a timer's delay
 * is cut to whole milliseconds, as the page's timers do, so it may run before the clock reaches
 * the time asked for.
 */
export function manualClock({ wholeMilliseconds = false } = {}) {
  let time = 0;
  let frames: (() => void)[] = [];
  const timers = new Map<number, { at: number; run: () => void }>();
  let nextHandle = 1;
  return {
    now: () => time,
    requestFrame(callback: () => void) {
      frames.push(callback);
      return frames.length;
    },
    cancelFrame() {
      frames = [];
    },
    setTimer(run: () => void, ms: number) {
      const handle = nextHandle++;
      timers.set(handle, { at: time + (wholeMilliseconds ? Math.trunc(ms) : ms), run });
      return handle;
    },
    clearTimer(handle: unknown) {
      timers.delete(handle as number);
    },
    /** One animation frame, 16 ms after the previous. */
    frame() {
      time += 16;
      const due = frames;
      frames = [];
      due.forEach((run) => run());
    },
    advance(ms: number) {
      time += ms;
      for (const [handle, timer] of [...timers]) {
        if (timer.at <= time) {
          timers.delete(handle);
          timer.run();
        }
      }
    },
  };
}

/** The page's detail scheduler module on a manual clock, with the clock beside it (for `vi.mock`). */
export function manualPageDetail() {
  const clock = manualClock();
  return { pageDetail: createDetailScheduler(clock), clock };
}
