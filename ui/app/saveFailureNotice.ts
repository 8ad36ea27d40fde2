// One persistent warning while the page's data cannot be saved, naming every file that fails; it
// comes back whenever another file starts failing (closed or not) and goes once all save again.
// A canvas file that could not be read is named while its project's canvas is shown: the canvas
// there is not the file's, and nothing done on it is written.

import { currentCanvasView, subscribeCanvasView } from "@/canvas";
import { APP_STORE_FILE, subscribeSaveHealth, WORKFLOW_INDEX_FILE, workflowIdOfCanvasFile, type FailingFile } from "@/persistence";
import { findWorkflow } from "@/workflows";
import { dismissToast, showToast } from "@/widgets";

const TOAST_ID = "store-save-failure";
export const SAVE_FAILURE_MESSAGE = "本地数据保存失败，最近的改动可能没有写入磁盘";
/** A file that cannot be read is left as it is: nothing of the page is written over it. */
export const READ_FAILURE_MESSAGE = "本地数据文件无法读取，文件未作改动，改动暂时不会写入磁盘";

const STORE_FILE_NAMES: Readonly<Record<string, string>> = {
  [APP_STORE_FILE]: `应用数据（${APP_STORE_FILE}）`,
  [WORKFLOW_INDEX_FILE]: `项目列表（${WORKFLOW_INDEX_FILE}）`,
};

function fileName(path: string): string {
  const workflowId = workflowIdOfCanvasFile(path);
  if (workflowId === null) return STORE_FILE_NAMES[path] ?? path;
  return `项目「${findWorkflow(workflowId)?.name ?? workflowId}」的画布`;
}

function named(file: FailingFile): boolean {
  const workflowId = workflowIdOfCanvasFile(file.path);
  return !file.reading || workflowId === null || currentCanvasView()?.workflowId === workflowId;
}

let failing: readonly FailingFile[] = [];
/** The files the notice shown names, and how: it is shown again only when these change. */
let shownFor = "";
/**
 * Each notice has an id of its own: a toast shown again under the id of one just dismissed (the
 * canvas view going and coming back a frame later) could be taken away by that dismissal.
 */
let shownId: string | null = null;
let noticesShown = 0;
let updateQueued = false;

function updateNotice(): void {
  const files = failing.filter(named);
  const shownNow = files.map((file) => `${file.path}\u0000${file.reading}`).join("\n");
  if (shownNow === shownFor) return;
  shownFor = shownNow;
  if (shownId !== null) dismissToast(shownId);
  shownId = null;
  if (files.length === 0) return;
  shownId = `${TOAST_ID}-${++noticesShown}`;
  const message = files.every((file) => file.reading) ? READ_FAILURE_MESSAGE : SAVE_FAILURE_MESSAGE;
  const lines = files.map((file) => `${fileName(file.path)}${file.reading ? "无法读取" : "无法保存"}：${file.message}`);
  showToast("warning", message, { id: shownId, description: lines.join("\n"), duration: Infinity });
}

/** Changes of one moment (the canvas view going and coming back at once) make one update. */
function queueUpdate(): void {
  if (updateQueued) return;
  updateQueued = true;
  queueMicrotask(() => {
    updateQueued = false;
    updateNotice();
  });
}

let installed = false;

export function installSaveFailureNotice(): void {
  if (installed) return;
  installed = true;
  subscribeSaveHealth((files) => {
    failing = files;
    queueUpdate();
  });
  subscribeCanvasView(queueUpdate);
}
