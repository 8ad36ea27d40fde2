// After a workflow is loaded and the canvas component mounted: the saved viewport is applied once
// the component can pan and zoom, and the view counts as ready once frames come steadily.

export const PAN_ZOOM_WAIT_MS = 3000;
export const READY_AT_THE_LATEST_MS = 6000;
export const STEADY_FRAME_MS = 50;
export const STEADY_FRAMES = 3;

export interface ReadyCheckEnvironment {
  now(): number;
  /** Runs the callback on the next animation frame; answers how to cancel it. */
  nextFrame(callback: () => void): () => void;
  canPanAndZoom(): boolean;
  /** A fit of the view waits for nodes to be measured. */
  fitQueued(): boolean;
  /** Applies the saved viewport, or keeps the fitted one when none was saved. */
  restore(): void;
  ready(): void;
}

/** Starts the per-frame check; answers how to stop it. */
export function startReadyCheck(env: ReadyCheckEnvironment): () => void {
  const began = env.now();
  let restorePending = true;
  let lastFrame = began;
  let steadyFrames = 0;
  let cancelFrame: () => void = () => {};

  const frame = () => {
    const now = env.now();
    const fitQueued = env.fitQueued();
    steadyFrames = now - lastFrame < STEADY_FRAME_MS ? steadyFrames + 1 : 0;
    lastFrame = now;
    if (restorePending && !fitQueued && (env.canPanAndZoom() || now - began >= PAN_ZOOM_WAIT_MS)) {
      restorePending = false;
      env.restore();
      // Steady frames count from the restore on: the frames that draw the nodes in place come after it.
      steadyFrames = 0;
    }
    const steady = !restorePending && steadyFrames >= STEADY_FRAMES && !fitQueued;
    if (steady || now - began >= READY_AT_THE_LATEST_MS) {
      if (restorePending) {
        restorePending = false;
        env.restore();
      }
      env.ready();
      return;
    }
    cancelFrame = env.nextFrame(frame);
  };
  cancelFrame = env.nextFrame(frame);
  return () => cancelFrame();
}
