// The number of this workflow's generation tasks under way, from every window's records.

import { ToolIcon } from "@/widgets";
import { useCanvasStore } from "../../components/useCanvasStore";
import { countActiveTasks } from "../model/activeTasks";
import { useGenerationTasks } from "../wiring/generationTasks";

export function TaskRedDot() {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const count = countActiveTasks(useGenerationTasks(), workflowId);
  const title = count > 0 ? `任务${count}个` : "无任务";
  return (
    <span className={`canvas-task-dot${count > 0 ? " is-busy" : ""}`} role="status" aria-label={title} title={title}>
      {count > 0 ? <span className="canvas-task-dot-mark">{count}</span> : <ToolIcon name="tasks" size={16} />}
    </span>
  );
}
