// Over a generating node's body: a dimming overlay with the task's progress, or "正在生成" with
// moving dots until progress is known.

import { useSyncExternalStore } from "react";
import { nodeTaskProgress, onGenerationTasksChange } from "@/backend";
import { useCanvasStore } from "@/canvas";
import type { GeneratingDisplayProps } from "../../../frame";

export function GenerationProgress({ nodeId }: GeneratingDisplayProps) {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const progress = useSyncExternalStore(onGenerationTasksChange, () => nodeTaskProgress(workflowId, nodeId));
  return (
    <div className="gen-progress">
      <div className="gen-progress__badge">
        {progress > 0 ? (
          <>
            <span className="gen-progress__figure">{`${progress}%`}</span>
            <span className="gen-progress__track">
              <span className="gen-progress__bar" style={{ width: `${Math.min(100, progress)}%` }} />
            </span>
          </>
        ) : (
          <span className="gen-progress__waiting">
            正在生成
            <span className="gen-progress__dots" aria-hidden="true">
              <span>.</span>
              <span>.</span>
              <span>.</span>
            </span>
          </span>
        )}
      </div>
    </div>
  );
}
