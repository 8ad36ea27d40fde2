// The canvas slot's view with what the page adds around it: this window holds the workflow (and
// the task manager attaches it) while it is shown, the autosave answers the close guard, and the
// splash waits for the canvas.

import { useEffect } from "react";
import { attachWorkflowTasks, detachWorkflowTasks } from "@/backend";
import { CanvasView, startPageAutosave, type StartupCover } from "@/canvas";
import { claimWorkflow, releaseWorkflow } from "@/workflows";
import { registerCanvasCloseGuard } from "./close";
import type { CanvasViewProps } from "./slots";
import { holdSplash, isSplashVisible } from "./splash";

const splashCover: StartupCover = { hold: holdSplash, isShown: isSplashVisible };

export function WorkflowCanvas(props: CanvasViewProps) {
  const { workflowId } = props;
  useEffect(() => registerCanvasCloseGuard(startPageAutosave()), []);
  useEffect(() => {
    void claimWorkflow(workflowId).catch(() => {});
    return () => void releaseWorkflow(workflowId).catch(() => {});
  }, [workflowId]);
  // The task manager writes finished results into the workflow while it is shown.
  useEffect(() => {
    attachWorkflowTasks(workflowId);
    return () => detachWorkflowTasks(workflowId);
  }, [workflowId]);
  return <CanvasView {...props} startupCover={splashCover} />;
}
