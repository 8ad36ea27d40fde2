// The video node menu's file actions: copy the stored video, replace it, download it.

import { canvasStore, copyFileToClipboard, pageMediaRegisters, type MediaRef } from "@/canvas";
import { downloadStoredFile } from "@/native";
import { showErrorToast, showToast } from "@/widgets";
import { VIDEO_FILE_MISSING } from "./videoTools";

function storedPath(workflowId: string, video: MediaRef | null): string | null {
  return workflowId && video ? pageMediaRegisters.video.getPath(workflowId, video.md5) : null;
}

export function copyStoredVideo(workflowId: string, video: MediaRef | null, label: unknown): Promise<boolean> {
  return copyFileToClipboard(storedPath(workflowId, video), typeof label === "string" ? label : undefined);
}

const uploading = new Set<string>();

/** Lets the user choose a video that becomes the node's; one choice at a time per node. Answers whether one was stored. */
export async function uploadNodeVideo(workflowId: string, nodeId: string): Promise<boolean> {
  if (!workflowId || uploading.has(nodeId)) return false;
  uploading.add(nodeId);
  try {
    const stored = await pageMediaRegisters.video.upload(workflowId);
    if (!stored) return false;
    canvasStore.getState().updateNodeData(nodeId, { video: { md5: stored.md5, ext: stored.ext } });
    return true;
  } catch (error) {
    showErrorToast(error, "上传视频失败");
    return false;
  } finally {
    uploading.delete(nodeId);
  }
}

export async function downloadStoredVideo(workflowId: string, video: MediaRef | null): Promise<void> {
  const path = storedPath(workflowId, video);
  if (!video || !path) {
    showToast("error", VIDEO_FILE_MISSING, { duration: Infinity });
    return;
  }
  const name = pageMediaRegisters.video.getMeta(workflowId, video.md5)?.name || `video.${video.ext || "mp4"}`;
  try {
    if (await downloadStoredFile("video", path, name)) showToast("success", "视频已下载");
  } catch (error) {
    showErrorToast(error, "下载失败");
  }
}
