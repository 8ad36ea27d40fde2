// Opening the compare view on the selection, and reading and saving the compared texts.

import { canvasStore, pageMediaRegisters, readScriptText } from "@/canvas";
import { errorMessageOf, showToast } from "@/widgets";
import { pageLargeTexts } from "../../largeText";
import { commitNodeText, editingRefusal, scriptOf } from "../../text";
import { comparePair, compareCandidates } from "../store/comparePair";

/** Per node: the whole text read for editing, or null when reading failed or was refused. */
const loaded = new Map<string, string | null>();

export function openTextCompare(): void {
  const { nodes, selectionOrder } = canvasStore.getState();
  const pair = compareCandidates(nodes, selectionOrder);
  if (pair) comparePair.setState({ pair });
}

export function closeTextCompare(): void {
  comparePair.setState({ pair: null });
  loaded.clear();
}


export async function loadPaneText(id: string): Promise<string | null> {
  const script = scriptOf(id);
  const workflowId = canvasStore.getState().workflowId;
  if (!script) return null;
  const path = pageMediaRegisters.script.getPath(workflowId, script.md5);
  // A file whose index cannot be read (4 GiB and more) is judged by its size instead.
  const index = path ? await pageLargeTexts.loadBlockIndex(script.md5, path).catch(() => null) : null;
  const refusal = editingRefusal(index, pageMediaRegisters.script.getMeta(workflowId, script.md5)?.size ?? null);
  if (refusal) {
    showToast("info", refusal);
    loaded.set(id, null);
    return null;
  }
  try {
    const text = await readScriptText(workflowId, script.md5);
    loaded.set(id, text);
    return text;
  } catch (error) {
    showToast("error", `对比：读取文本失败 ${errorMessageOf(error, "读取失败")}`);
    loaded.set(id, null);
    return null;
  }
}

export async function saveComparedContent(id: string, text: string): Promise<void> {
  if (!scriptOf(id)) {
    canvasStore.getState().updateNodeData(id, { content: text });
    return;
  }
  if (!loaded.has(id)) {
    showToast("info", "文本还没读完，这次修改没有保存");
    return;
  }
  const before = loaded.get(id);
  if (before === null) {
    showToast("info", "文本没读出来，这次修改没有保存");
    return;
  }
  if (before === text) return;
  loaded.set(id, text);
  await commitNodeText(canvasStore.getState().workflowId || null, id, text);
}
