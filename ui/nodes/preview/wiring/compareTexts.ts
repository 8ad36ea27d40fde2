// Opening the compare view on the selection, and reading and editing the compared texts.

import { canvasStore, pageMediaRegisters, readScriptText } from "@/canvas";
import { errorMessageOf, showToast } from "@/widgets";
import { pageLargeTexts } from "../../largeText";
import { editingRefusal, openTextEditSession, scriptOf, type TextEditSession } from "../../text";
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

async function saveComparedContent(id: string, text: string, session: TextEditSession): Promise<void> {
  if (scriptOf(id)) {
    if (!loaded.has(id) || loaded.get(id) === null) {
      session.abandon();
      showToast("info", loaded.has(id) ? "文本没读出来，这次修改没有保存" : "文本还没读完，这次修改没有保存");
      return;
    }
    loaded.set(id, text);
  }
  await session.close(text);
}

/** The editing session of a pane whose editor opens with `opened`; its close saves as the compare does. */
export function editComparedText(id: string, opened: string): TextEditSession {
  const session = openTextEditSession(canvasStore.getState().workflowId || null, id, opened);
  return { ...session, close: (text) => saveComparedContent(id, text, session) };
}
