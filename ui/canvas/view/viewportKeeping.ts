// Keeping a workflow's viewport: every change noted, written at most once per 400 ms, and the last
// value written at once when the workflow is left.

import { sameViewport, type Viewport } from "./model/viewport";

export const VIEWPORT_SAVE_DELAY_MS = 400;

export interface ViewportKeeper {
  /** From now on changes are kept (the saved viewport was restored, or the fitted one kept). */
  start(current: Viewport): void;
  observe(viewport: Viewport): void;
  /** Cancels the pending save and writes the last value when keeping had started. */
  leave(): void;
}

export function createViewportKeeper(write: (viewport: Viewport) => void, delayMs = VIEWPORT_SAVE_DELAY_MS): ViewportKeeper {
  let keeping = false;
  let noted: Viewport | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  return {
    start(current) {
      keeping = true;
      noted = current;
    },
    observe(viewport) {
      if (!keeping || sameViewport(viewport, noted)) return;
      noted = { ...viewport };
      if (timer !== null) return;
      timer = setTimeout(() => {
        timer = null;
        if (noted) write(noted);
      }, delayMs);
    },
    leave() {
      cancel();
      if (keeping && noted) write(noted);
      keeping = false;
      noted = null;
    },
  };
}
