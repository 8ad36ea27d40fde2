// Over a generating node's body: a dimming overlay with the task's progress, or "正在生成" with
// moving dots until progress is known. The dots stand still on nodes drawn without detail (out of
// view or far out), where moving them would only cost frames.

import { useSyncExternalStore } from "react";
import { nodeTaskProgress } from "@/backend";
import { useCanvasStore } from "@/canvas";
import { useNodeDetail } from "../../../detail";
import type { GeneratingDisplayProps } from "../../../frame";
import { onTaskChangesPerFrame } from "../store/taskChangesPerFrame";

function ProgressFigure({ progress }: { progress: number }) {
  // A service may report more than the whole.
  const filled = Math.max(0, Math.min(100, progress));
  return (
    <>
      <span className="gen-progress__figure">{`${filled}%`}</span>
      <span className="gen-progress__track">
        <span className={filled === 100 ? "gen-progress__bar gen-progress__bar--full" : "gen-progress__bar"} style={{ width: `${filled}%` }} />
      </span>
    </>
  );
}

function Waiting({ nodeId }: { nodeId: string }) {
  const moving = useNodeDetail(nodeId);
  return (
    <span className="gen-progress__waiting">
      正在生成
      <span className={moving ? "gen-progress__dots" : "gen-progress__dots gen-progress__dots--still"} aria-hidden="true">
        <span>.</span>
        <span>.</span>
        <span>.</span>
      </span>
    </span>
  );
}

export function GenerationProgress({ nodeId }: GeneratingDisplayProps) {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const progress = useSyncExternalStore(onTaskChangesPerFrame, () => nodeTaskProgress(workflowId, nodeId));
  return (
    <div className="gen-progress">
      <div className="gen-progress__badge">{progress > 0 ? <ProgressFigure progress={progress} /> : <Waiting nodeId={nodeId} />}</div>
    </div>
  );
}
