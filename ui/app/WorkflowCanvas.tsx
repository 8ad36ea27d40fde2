// The canvas slot's view with what the page adds around it: this window holds the workflow while
// it is shown, the autosave answers the close guard, and the splash waits for the canvas.

import { Suspense, useEffect, useState } from "react";
import { CanvasView, startPageAutosave, type StartupCover } from "@/canvas";
import { claimWorkflow, releaseWorkflow } from "@/workflows";
import { registerCanvasCloseGuard } from "./close";
import type { CanvasViewProps } from "./slots";
import { holdSplash, isSplashVisible } from "./splash";

/** The splash is held while the view's code loads, until the view holds it itself. */
function splashCover(): { cover: StartupCover; releaseCodeHold: () => void } {
  const releaseCodeHold = holdSplash("canvas-view-code");
  const cover: StartupCover = {
    hold: (name) => {
      const release = holdSplash(name);
      releaseCodeHold();
      return release;
    },
    isShown: isSplashVisible,
  };
  return { cover, releaseCodeHold };
}

export function WorkflowCanvas(props: CanvasViewProps) {
  const { workflowId } = props;
  const [{ cover, releaseCodeHold }] = useState(splashCover);
  useEffect(() => releaseCodeHold, [releaseCodeHold]);
  useEffect(() => registerCanvasCloseGuard(startPageAutosave()), []);
  useEffect(() => {
    void claimWorkflow(workflowId).catch(() => {});
    return () => void releaseWorkflow(workflowId).catch(() => {});
  }, [workflowId]);
  return (
    <Suspense fallback={null}>
      <CanvasView {...props} startupCover={cover} />
    </Suspense>
  );
}
