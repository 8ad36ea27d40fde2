// The audio node's stored file replaced through the upload dialog, and the words of its download.

import { pageMediaRegisters, type MediaRef } from "@/canvas";
import { showErrorToast } from "@/widgets";
import type { DownloadTexts } from "../../frame";

export const AUDIO_DOWNLOAD_TEXTS: DownloadTexts = { missing: "音频文件不存在", done: "音频已下载" };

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
