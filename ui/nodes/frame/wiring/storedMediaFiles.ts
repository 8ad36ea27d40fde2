// A media node's stored file copied to the clipboard or downloaded through the save dialog.

import { copyFileToClipboard, pageMediaRegisters, type MediaRef } from "@/canvas";
import { downloadStoredFile } from "@/native";
import { showErrorToast, showToast } from "@/widgets";
import type { NativeMediaKind } from "../../kinds";
import { unnamedFileName } from "../model/fileNames";

export function storedMediaPath(kind: NativeMediaKind, workflowId: string, ref: MediaRef | null): string | null {
  return workflowId && ref ? pageMediaRegisters[kind].getPath(workflowId, ref.md5) : null;
}

/** The staged copy carries the node's trimmed label; "没有可复制的文件" without a stored file. */
export function copyStoredMedia(kind: NativeMediaKind, workflowId: string, ref: MediaRef | null, label: unknown): Promise<boolean> {
  return copyFileToClipboard(storedMediaPath(kind, workflowId, ref), typeof label === "string" ? label : undefined);
}

export interface DownloadTexts {
  /** Shown without a stored file. */
  missing: string;
  /** Shown once copied. */
  done: string;
}

/** Proposes the stored name (else "video.mp4" and the like); a cancelled dialog shows nothing. */
export async function downloadStoredMedia(kind: NativeMediaKind, workflowId: string, ref: MediaRef | null, texts: DownloadTexts): Promise<void> {
  const path = storedMediaPath(kind, workflowId, ref);
  if (!ref || !path) {
    showToast("error", texts.missing, { duration: Infinity });
    return;
  }
  const name = pageMediaRegisters[kind].getMeta(workflowId, ref.md5)?.name || unnamedFileName(kind, ref.ext);
  try {
    if (await downloadStoredFile(kind, path, name)) showToast("success", texts.done);
  } catch (error) {
    showErrorToast(error, "下载失败");
  }
}
