// Finished records written into their node, by the window that shows their workflow; and failing
// a record, which ends in the same write-back.

import { canvasStore, isDocumentFromFile, pageMediaRegisters } from "@/canvas";
import { flushStores } from "@/persistence";
import { textHead } from "@/kit";
import { ERROR_TEXT_MAX_CHARS, showToast } from "@/widgets";
import { TaskMessage } from "../model/messages";
import { isActiveOrPaused, type GenerationTask } from "../model/record";
import { isRoundSettled, resultPatch, roundMedia, roundOf } from "../model/round";
import {
  allRecords,
  findRecord,
  hasWaiter,
  now,
  rejectWaiter,
  resolveWaiter,
  untrack,
  updateRecord,
} from "./records";

let attached: string | null = null;

export function attachedWorkflow(): string | null {
  return attached;
}

export function setAttachedWorkflow(workflowId: string | null): void {
  attached = workflowId;
}

function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}

/** The record is written to the store and read by every window: a peer's message of megabytes is cut. */
const recordedError = (error: unknown) => textHead(errorMessage(error), ERROR_TEXT_MAX_CHARS);

const asError = (error: unknown) => (error instanceof Error ? error : new Error(errorMessage(error)));

/** The node of the record in the canvas, when the canvas shows the record's workflow here. */
function shownCanvas(task: GenerationTask) {
  if (attached !== task.workflowId) return null;
  const state = canvasStore.getState();
  return state.workflowId === task.workflowId ? state : null;
}

export function failTask(clientTaskId: string, error: unknown): void {
  const message = recordedError(error);
  const task = updateRecord(clientTaskId, { phase: "failed", error: message });
  if (!task) return;
  void flushStores().catch(() => {});
  if (!hasWaiter(clientTaskId) && attached === task.workflowId) showToast("error", message);
  rejectWaiter(clientTaskId, asError(error));
  untrack(clientTaskId);
  writeBack(clientTaskId);
}

export function writeBack(clientTaskId: string): void {
  const task = findRecord(clientTaskId);
  if (!task || task.applied) return;
  const canvas = shownCanvas(task);
  if (!canvas) return;
  const node = canvas.nodes.find((candidate) => candidate.id === task.nodeId);
  if (!node) {
    // A canvas that opened empty because its file could not be read has lost no node.
    if (!isDocumentFromFile(task.workflowId)) return;
    updateRecord(clientTaskId, { phase: "orphaned", applied: true });
    rejectWaiter(clientTaskId, new Error(TaskMessage.NODE_DELETED));
    return;
  }
  const round = roundOf(allRecords(), task);
  if (!isRoundSettled(round)) return;
  const media = roundMedia(round);
  if (media.length === 0) {
    if (node.data.generating === true) canvas.setDataUntracked(node.id, { generating: false });
    for (const member of round) {
      if (member.applied) continue;
      updateRecord(member.clientTaskId, { applied: true });
      rejectWaiter(member.clientTaskId, new Error(TaskMessage.NOTHING_TO_WRITE));
    }
    return;
  }
  const images = pageMediaRegisters.image;
  canvas.updateNodeData(node.id, resultPatch(task.kind, node.data, round, media, (file) => images.getName(task.workflowId, file.md5)));
  for (const member of round) {
    const written = updateRecord(member.clientTaskId, { applied: true, phase: member.phase === "failed" ? "failed" : "done" });
    if (written?.phase === "done" && written.media && written.media.length > 0) {
      resolveWaiter(member.clientTaskId, { task: written, media: written.media });
    } else {
      rejectWaiter(member.clientTaskId, new Error(member.error ?? TaskMessage.NOTHING_TO_WRITE));
    }
  }
}

/** The attached workflow's records shown on the canvas: running nodes marked, finished ones written. */
export function processAttachedWorkflow(attaching: boolean): void {
  const workflowId = attached;
  if (workflowId === null) return;
  for (const task of allRecords()) {
    if (task.workflowId !== workflowId || task.applied) continue;
    if (isActiveOrPaused(task.phase)) {
      const canvas = shownCanvas(task);
      const node = canvas?.nodes.find((candidate) => candidate.id === task.nodeId);
      if (canvas && node && node.data.generating !== true) canvas.setDataUntracked(node.id, { generating: true });
      if (attaching && (task.phase === "submitted" || task.phase === "running")) {
        updateRecord(task.clientTaskId, { poll: { ...task.poll, nextAt: now() } });
      }
    } else if (task.phase === "done") {
      writeBack(task.clientTaskId);
    }
  }
}
