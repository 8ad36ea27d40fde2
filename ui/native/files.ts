// Workflow files, text reads and housekeeping.

import { invoke } from "./bridge";
import type { SweepResult } from "./types";

export async function copyMediaFile(source: string, dest: string): Promise<void> {
  await invoke("copy_media_file", { source, dest });
}

export function fileSizes(paths: string[]): Promise<number[]> {
  return invoke<number[]>("file_sizes", { paths });
}

export function readTextFile(path: string): Promise<string> {
  return invoke<string>("read_text_file", { path });
}

export const SCRIPT_MISSING_MESSAGE = "文本文件不存在";

/** Reads a stored script at the path its register gives for the MD5; null (no entry) is refused. */
export async function readScriptFile(path: string | null): Promise<string> {
  if (path === null) throw SCRIPT_MISSING_MESSAGE;
  return readTextFile(path);
}

/** `start` and `len` count bytes of the file. */
export function readTextRange(path: string, start: number, len: number): Promise<string> {
  return invoke<string>("read_text_range", { path, start, len });
}

/** The raw "BLK2" block index of a stored text file. */
export function textBlockIndex(path: string): Promise<ArrayBuffer> {
  return invoke<ArrayBuffer>("text_block_index", { path });
}

/** The lines of a stored text file that define reference links, separated by empty lines. */
export function textLinkDefinitions(path: string): Promise<string> {
  return invoke<string>("text_link_definitions", { path });
}

export async function removeWorkflow(workflowId: string): Promise<void> {
  await invoke("remove_workflow", { workflowId });
}

/** Copies the workflow's canvas file as it is beside it; answers the copy's path. */
export function backUpCanvasFile(workflowId: string): Promise<string> {
  return invoke<string>("back_up_canvas_file", { workflowId });
}

export function sweepWorkflowAux(workflowId: string, keepMd5s: string[]): Promise<SweepResult> {
  return invoke<SweepResult>("sweep_workflow_aux", { workflowId, keepMd5s });
}
