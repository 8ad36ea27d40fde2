// Closing the window: with a canvas shown, after confirmation, its last edits are saved, the
// stores written and the workflow folder tidied before the window goes; without one, the pending
// store writes get a short wait and the window goes without a question.

import { setWindowClosing } from "@/canvas";
import { flushStores } from "@/persistence";
import { showToast } from "@/widgets";
import { settleWithin } from "../settleWithin";
import { requestCloseConfirmation } from "./confirmation";
import { currentCloseGuard, type CanvasCloseGuard } from "./closeGuard";
import { runAuxSweep } from "./sweep";
import { trackedTaskCount } from "./trackedTasks";
import { destroyWindow, onWindowCloseRequested } from "@/native";

export const FINAL_SAVE_FAILED_TEXT = "关闭前最后一次保存失败,可能有改动未落盘";
export const CLOSE_FAILED_TEXT = "关闭程序失败,请重试";
/** Longest wait for the folder sweep, and for the store writes of a window without a canvas. */
export const CLOSE_WAIT_MS = 3_000;

let closing: Promise<void> | null = null;

/**
 * Every application page decides its window's closing itself, so that no store write of the last
 * moments is lost when the shell would close the window on its own.
 */
export function handleWindowCloseRequests(): () => void {
  return onWindowCloseRequested(() => void requestWindowClose());
}

/** The title bar's close button and the shell's close request. A close in progress is not started again. */
export function requestWindowClose(): Promise<void> {
  const guard = currentCloseGuard();
  closing ??= (guard ? closeWindowFlow(guard) : closeWithoutCanvas()).finally(() => (closing = null));
  return closing;
}

async function closeWithoutCanvas(): Promise<void> {
  await settleWithin(flushStores(), CLOSE_WAIT_MS);
  await destroyOrReport();
}

export async function closeWindowFlow(canvasGuard: CanvasCloseGuard): Promise<void> {
  if (!(await requestCloseConfirmation({ kind: "close", total: trackedTaskCount() }))) return;
  // Taken with the last save: what the canvas took until now is in it, nothing later is answered as done.
  setWindowClosing(true);
  const pendingSave = canvasGuard.takePendingSave();
  let failed = false;
  if (pendingSave) await canvasGuard.saveNow(pendingSave).catch(() => (failed = true));
  await flushStores().catch(() => (failed = true));
  if (failed) showToast("warning", FINAL_SAVE_FAILED_TEXT);
  // The native sweep is not cancelled when the wait ends; it finishes on its own.
  if (pendingSave) await settleWithin(runAuxSweep(pendingSave.workflowId, pendingSave.document), CLOSE_WAIT_MS);
  await destroyOrReport();
}

async function destroyOrReport(): Promise<void> {
  try {
    await destroyWindow();
  } catch {
    setWindowClosing(false);
    showToast("error", CLOSE_FAILED_TEXT);
  }
}
