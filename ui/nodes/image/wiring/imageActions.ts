// What an image node's menu and stack do with stored files: upload or replace, download, copy.

import { canvasStore, pageMediaRegisters, type MediaRef } from "@/canvas";
import { showErrorToast, showToast } from "@/widgets";
import { copyStoredMedia, downloadStoredMedia, storedMediaPath, type DownloadTexts } from "../../frame";
import { uploadedLabel } from "../model/imageNames";

const IMAGE_MISSING = "图片文件不存在";
const DOWNLOAD_TEXTS: DownloadTexts = { missing: IMAGE_MISSING, done: "图片已下载" };

const uploading = new Set<string>();

/**
 * The image register's upload ("选择图片"); a chosen file becomes the node's only image. One upload
 * at a time per node; answers whether a file was stored.
 */
export async function uploadNodeImage(workflowId: string, nodeId: string): Promise<boolean> {
  if (uploading.has(nodeId)) return false;
  uploading.add(nodeId);
  try {
    const stored = await pageMediaRegisters.image.upload(workflowId);
    if (!stored) return false;
    const node = canvasStore.getState().nodes.find((candidate) => candidate.id === nodeId);
    if (!node) return false;
    const label = uploadedLabel(node.data.label, pageMediaRegisters.image.getName(workflowId, stored.md5), stored.ext);
    canvasStore.getState().updateNodeData(nodeId, { image: { md5: stored.md5, ext: stored.ext, size: stored.size }, images: undefined, imageSlots: undefined, label });
    return true;
  } catch (error) {
    showErrorToast(error, "上传图片失败");
    return false;
  } finally {
    uploading.delete(nodeId);
  }
}

/** Offers a copy of the stored image through the save dialog. */
export function downloadImage(workflowId: string, ref: MediaRef | null): Promise<void> {
  return downloadStoredMedia("image", workflowId, ref, DOWNLOAD_TEXTS);
}

/** Puts the stored image on the system clipboard; false (the menu stays open) when there is no file. */
export function copyImage(workflowId: string, ref: MediaRef | null, label: unknown): boolean {
  if (storedMediaPath("image", workflowId, ref) === null) {
    showToast("error", IMAGE_MISSING, { duration: Infinity });
    return false;
  }
  void copyStoredMedia("image", workflowId, ref, label);
  return true;
}
