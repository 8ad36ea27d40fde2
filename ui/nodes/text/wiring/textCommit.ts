// Committing the text of a text node: inline text goes into the node; a file-backed text is stored as
// a new file (one save at a time per node, the last commit winning) and the node names it.

import { canvasStore, type MediaRef } from "@/canvas";
import { errorMessageOf, showToast } from "@/widgets";
import { scriptRefOf } from "../model/scriptRef";
import { loadedTextOf, rememberLoadedText } from "../store/loadedTexts";
import { commitInTurn } from "../store/scriptSaves";
import { saveScriptText } from "./textFiles";

export const SAVE_FAILED_PREFIX = "文本保存失败，这次修改没有写进文件：";

/** The stored file the shown canvas's text node names, or null. */
export const scriptOf = (nodeId: string): MediaRef | null =>
  scriptRefOf(canvasStore.getState().nodes.find((node) => node.id === nodeId)?.data.script);

async function saveFileText(workflowId: string | null, nodeId: string, text: string): Promise<void> {
  const current = scriptOf(nodeId);
  if (!current) return;
  if (loadedTextOf(nodeId, current.md5) === text) return;
  try {
    if (!workflowId) throw new Error("没有打开的工作流");
    const saved = await saveScriptText(workflowId, current, text);
    if (saved.md5 === current.md5 && saved.ext === (current.ext || "txt")) return;
    rememberLoadedText(nodeId, saved.md5, text);
    if (canvasStore.getState().workflowId === workflowId) canvasStore.getState().updateNodeData(nodeId, { script: saved });
  } catch (error) {
    showToast("error", SAVE_FAILED_PREFIX + errorMessageOf(error, "写入失败"));
  }
}

export function commitNodeText(workflowId: string | null, nodeId: string, text: string): Promise<void> {
  const script = scriptOf(nodeId);
  if (!script) {
    canvasStore.getState().updateNodeData(nodeId, { content: text });
    return Promise.resolve();
  }
  if (loadedTextOf(nodeId, script.md5) === text) return Promise.resolve();
  return commitInTurn(nodeId, text, (next) => saveFileText(workflowId, nodeId, next));
}
