// Leaving the canvas for the home view: asked only while generation tasks run; the last edits are
// written and the folder tidied in the background while the home view already shows.

import { isDesktop } from "@/native";
import { canvasStore } from "@/canvas";
import { currentCloseGuard } from "./closeGuard";
import { requestCloseConfirmation } from "./confirmation";
import { runAuxSweep } from "./sweep";
import { trackedTaskCount } from "./trackedTasks";

/** The root's "back to home": `leave` shows the home view. */
export async function leaveWorkflow(workflowId: string, leave: () => void): Promise<void> {
  const total = trackedTaskCount();
  if (total > 0 && !(await requestCloseConfirmation({ kind: "leave", total }))) return;
  currentCloseGuard()?.flushSave();
  saveAndSweepOnLeave(workflowId);
  leave();
}

/** Does not wait; an empty canvas saves and sweeps nothing; failures are ignored. */
export function saveAndSweepOnLeave(workflowId: string): void {
  const canvas = currentCloseGuard();
  if (!isDesktop() || !canvas || workflowId === "") return;
  const { nodes, edges } = canvasStore.getState();
  if (nodes.length === 0) return;
  const document = { nodes, edges };
  void canvas
    .saveNow({ workflowId, document })
    .then(() => runAuxSweep(workflowId, document))
    .catch(() => {});
}
