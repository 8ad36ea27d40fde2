// A text node's stored file: read whole, saved as a new file, downloaded, copied.

import { copyTextToClipboard, pageMediaRegisters, readScriptText, type MediaRef } from "@/canvas";
import { copyMediaFile, saveDialog } from "@/native";
import { errorMessageOf, showToast } from "@/widgets";
import { encodeText, pageLargeTexts } from "../../largeText";
import { downloadFileName, editingRefusal } from "../model/textEditing";

export function scriptPath(workflowId: string, md5: string): string | null {
  return pageMediaRegisters.script.getPath(workflowId, md5);
}

/** Refuses (with its toast) a text too long to load whole; the index decides when it is loaded. */
export function refuseOverLimit(workflowId: string, script: MediaRef): boolean {
  const path = scriptPath(workflowId, script.md5);
  const index = path ? pageLargeTexts.loadedIndex(script.md5) : null;
  const size = pageMediaRegisters.script.getMeta(workflowId, script.md5)?.size ?? null;
  const refusal = editingRefusal(index, size);
  if (refusal) showToast("info", refusal);
  return refusal !== null;
}

/** The whole text, or null after the read failure's toast. */
export async function readWholeText(workflowId: string, script: MediaRef): Promise<string | null> {
  try {
    return await readScriptText(workflowId, script.md5);
  } catch (error) {
    showToast("error", `文本读取失败：${errorMessageOf(error, "读取失败")}`);
    return null;
  }
}

/** Stores the text as the workflow's script file, in the encoding of the file it was read from; answers its reference. */
export async function saveScriptText(workflowId: string, previous: MediaRef | null, text: string): Promise<MediaRef> {
  const ext = previous?.ext || "txt";
  const shownName = previous ? pageMediaRegisters.script.getMeta(workflowId, previous.md5)?.name : undefined;
  const name = shownName ? shownName.replace(/\.[^.]*$/, "") : `script.${ext}`;
  const previousPath = previous ? scriptPath(workflowId, previous.md5) : null;
  const encoding = previous && previousPath ? await pageLargeTexts.textEncoding(previous.md5, previousPath) : "utf-8";
  const saved = await pageMediaRegisters.script.saveBytes(workflowId, await encodeText(text, encoding), ext, name);
  if (!saved) throw new Error("写入失败");
  return { md5: saved.md5, ext: saved.ext };
}

/** Offers the text through the save dialog: a stored file is copied, an inline text stored first. */
export async function downloadText(workflowId: string, label: unknown, inline: string | null, script: MediaRef | null): Promise<void> {
  try {
    let path = script ? scriptPath(workflowId, script.md5) : null;
    if (inline !== null) path = scriptPath(workflowId, (await saveScriptText(workflowId, null, inline.trim())).md5);
    if (!path) throw new Error("文本读取失败");
    const dest = await saveDialog({ defaultPath: downloadFileName(label) });
    if (typeof dest !== "string" || dest === "") return;
    await copyMediaFile(path, dest);
    showToast("success", "文本已下载");
  } catch (error) {
    showToast("error", `下载失败：${errorMessageOf(error, "文本读取失败")}`);
  }
}

export async function copyText(workflowId: string, inline: string | null, script: MediaRef | null): Promise<void> {
  let text = inline;
  if (text === null && script) {
    if (refuseOverLimit(workflowId, script)) return;
    text = await readWholeText(workflowId, script);
  }
  if (text !== null) await copyTextToClipboard(text.trim());
}
