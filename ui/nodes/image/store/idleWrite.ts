// One pending write per owner, run in the page's next idle time (at once without idle callbacks); a
// newer write replaces the pending one.

export interface IdleCallbacks {
  request(task: () => void): number;
  cancel(handle: number): void;
}

function pageIdleCallbacks(): IdleCallbacks | null {
  if (typeof window === "undefined" || typeof window.requestIdleCallback !== "function") return null;
  return { request: (task) => window.requestIdleCallback(task), cancel: (handle) => window.cancelIdleCallback(handle) };
}

export interface IdleWrite {
  schedule(task: () => void): void;
  /** Drops the pending write, if any. */
  cancel(): void;
}

export function createIdleWrite(idle: IdleCallbacks | null = pageIdleCallbacks()): IdleWrite {
  let pending: number | null = null;
  const cancel = () => {
    if (pending !== null) idle?.cancel(pending);
    pending = null;
  };
  return {
    schedule(task) {
      cancel();
      if (!idle) {
        task();
        return;
      }
      pending = idle.request(() => {
        pending = null;
        task();
      });
    },
    cancel,
  };
}
