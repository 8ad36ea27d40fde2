// A load that had to repair a workflow's stored document: the canvas file as it was is copied
// beside it before anything can be written over it, and the user is told in one message which
// project was repaired, what was, and where the file as it was went.

import { backUpCanvasFile } from "@/native";
import { getWorkflowIndex } from "@/persistence";
import { dismissToast, errorMessageOf, showToast } from "@/widgets";
import { loadRepairsMessage, type LoadRepairs } from "../model/loadRepairs";
import { canvasStore } from "../store/canvasStore";

export type KeptOriginal = { kept: true; name: string } | { kept: false; error: string };

/** Copies the canvas file as it is now; never rejects. */
export async function keepOriginalCanvasFile(workflowId: string): Promise<KeptOriginal> {
  try {
    return { kept: true, name: await backUpCanvasFile(workflowId) };
  } catch (error) {
    return { kept: false, error: errorMessageOf(error, "未知错误") };
  }
}

export function keptOriginalText(original: KeptOriginal): string {
  return original.kept
    ? `原文件已另存为 ${original.name}`
    : `原文件未能另存（${original.error}），修复后的画布不会保存`;
}

/**
 * Stays until closed, as it names a file the user may want to look at, or until the canvas shows
 * another workflow, which it would otherwise seem to speak of.
 */
export function showLoadRepairs(workflowId: string, repairs: LoadRepairs, original: KeptOriginal): void {
  const name = getWorkflowIndex().find((entry) => entry.id === workflowId)?.name;
  const id = showToast("warning", loadRepairsMessage(repairs, name), {
    description: keptOriginalText(original),
    duration: Infinity,
  });
  const stop = canvasStore.subscribe((state) => {
    if (state.workflowId === workflowId) return;
    stop();
    dismissToast(id);
  });
}
