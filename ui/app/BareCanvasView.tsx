// The canvas slot until the canvas view exists: it loads the workflow into the canvas store (so the
// autosave writes it back), holds the splash while it loads and holds the workflow for this window.

import { useEffect } from "react";
import { openWorkflowInCanvas, startPageAutosave } from "@/canvas";
import { claimWorkflow, releaseWorkflow } from "@/workflows";
import { registerCanvasCloseGuard } from "./close";
import type { CanvasViewProps } from "./slots";
import { holdSplash } from "./splash";

export function BareCanvasView({ workflowId, onBackToHome }: CanvasViewProps) {
  useEffect(() => {
    const release = holdSplash("workflow-loading");
    const unguard = registerCanvasCloseGuard(startPageAutosave());
    void claimWorkflow(workflowId).catch(() => {});
    void openWorkflowInCanvas(workflowId)
      .catch(() => {})
      .finally(release);
    return () => {
      release();
      unguard();
      void releaseWorkflow(workflowId).catch(() => {});
    };
  }, [workflowId]);

  return (
    <div className="bare-canvas" data-canvas-workflow={workflowId}>
      <nav className="bare-canvas__toolbar">
        <button type="button" className="bare-canvas__tool" title="返回首页" aria-label="返回首页" onClick={onBackToHome}>
          <svg viewBox="0 0 16 16" aria-hidden="true">
            <path d="M2.5 7.5L8 3l5.5 4.5M4 6.5V13h3v-3.5h2V13h3V6.5" />
          </svg>
        </button>
      </nav>
      <div className="bare-canvas__surface" />
    </div>
  );
}
