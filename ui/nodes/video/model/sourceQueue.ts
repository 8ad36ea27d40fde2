// Giving a video element its source sets up a decoder, which blocks the page for a while: the
// elements that take theirs are taken one per animation frame, and none while the wheel turns.

export interface SourceQueueDeps {
  requestFrame(callback: () => void): unknown;
  /** True while promotions of detail are held back. */
  held(): boolean;
  /** Told once they are let through; answers the unsubscribe. */
  onSettled(listener: () => void): () => void;
}

export function createSourceQueue(deps: SourceQueueDeps) {
  const waiting = new Set<() => void>();
  let frameAsked = false;
  let stopWaiting: (() => void) | null = null;

  function runOne(): void {
    frameAsked = false;
    if (!deps.held()) {
      const [first] = waiting;
      if (first) {
        waiting.delete(first);
        first();
      }
    }
    schedule();
  }

  function schedule(): void {
    if (frameAsked || stopWaiting !== null || waiting.size === 0) return;
    if (deps.held()) {
      stopWaiting = deps.onSettled(() => {
        stopWaiting?.();
        stopWaiting = null;
        schedule();
      });
      return;
    }
    frameAsked = true;
    deps.requestFrame(runOne);
  }

  return {
    /** Runs `attach` in its turn; answers a cancel. */
    add(attach: () => void): () => void {
      waiting.add(attach);
      schedule();
      return () => waiting.delete(attach);
    },
  };
}
