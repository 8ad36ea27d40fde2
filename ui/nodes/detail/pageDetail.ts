// The page's one detail scheduler, on the window's animation frames and timers.

import { createDetailScheduler } from "./store/detailScheduler";

export const pageDetail = createDetailScheduler({
  now: () => performance.now(),
  requestFrame: (callback) => requestAnimationFrame(callback),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
  setTimer: (callback, ms) => setTimeout(callback, ms),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
});
