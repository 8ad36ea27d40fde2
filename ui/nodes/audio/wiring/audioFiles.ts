// The audio node's stored file: copied to the clipboard, replaced through the upload dialog, and
// downloaded through the save dialog.

import { copyFileToClipboard, pageMediaRegisters, type MediaRef } from "@/canvas";
import { downloadStoredFile } from "@/native";
import { showErrorToast, showToast } from "@/widgets";

export const AUDIO_MISSING_MESSAGE = "音频文件不存在";

function storedPath(workflowId: string | null, audio: MediaRef | null): string | null {
  return workflowId && audio ? pageMediaRegisters.audio.getPath(workflowId, audio.md5) : null;
}

export function copyAudio(workflowId: string | null, audio: MediaRef | null, label: unknown): Promise<boolean> {
  return copyFileToClipboard(storedPath(workflowId, audio), typeof label === "string" ? label : undefined);
}

/** The chosen file, stored; null when the dialog was cancelled or storing failed (with its toast). */
export async function uploadAudio(workflowId: string): Promise<MediaRef | null> {
  try {
    const saved = await pageMediaRegisters.audio.upload(workflowId);
    return saved && { md5: saved.md5, ext: saved.ext };
  } catch (error) {
    showErrorToast(error, "上传音频失败");
    return null;
  }
}

export async function downloadAudio(workflowId: string | null, audio: MediaRef | null): Promise<void> {
  const path = storedPath(workflowId, audio);
  if (!path || !workflowId || !audio) {
    showErrorToast(AUDIO_MISSING_MESSAGE, AUDIO_MISSING_MESSAGE);
    return;
  }
  const name = pageMediaRegisters.audio.getMeta(workflowId, audio.md5)?.name || `audio.${audio.ext || "mp3"}`;
  try {
    if (await downloadStoredFile("audio", path, name)) showToast("success", "音频已下载");
  } catch (error) {
    showErrorToast(error, "下载失败");
  }
}
