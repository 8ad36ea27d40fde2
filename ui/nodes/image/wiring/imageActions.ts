// What an image node's menu and stack do with stored files: upload or replace, download, copy.

import { canvasStore, copyFileToClipboard, pageMediaRegisters, type MediaRef } from "@/canvas";
import { copyMediaFile, saveDialog } from "@/native";
import { showErrorToast, showToast } from "@/widgets";
import { downloadName, uploadedLabel } from "../model/imageNames";

export const IMAGE_MISSING = "图片文件不存在";

function storedPath(workflowId: string, ref: MediaRef | null): string | null {
  return ref ? pageMediaRegisters.image.getPath(workflowId, ref.md5) : null;
}

/** Reports a missing file; answers whether the file is there. */
function requireStored(path: string | null): path is string {
  if (path === null) showToast("error", IMAGE_MISSING, { duration: Infinity });
  return path !== null;
}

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
export async function downloadImage(workflowId: string, ref: MediaRef | null): Promise<void> {
  const path = storedPath(workflowId, ref);
  if (!requireStored(path) || !ref) return;
  try {
    const name = downloadName(pageMediaRegisters.image.getEntry(workflowId, ref.md5)?.name, ref.ext);
    const dest = await saveDialog({ defaultPath: name });
    if (typeof dest !== "string" || dest === "") return;
    await copyMediaFile(path, dest);
    showToast("success", "图片已下载");
  } catch (error) {
    showErrorToast(error, "下载失败");
  }
}

/** Puts the stored image on the system clipboard; false (the menu stays open) when there is no file. */
export function copyImage(workflowId: string, ref: MediaRef | null, label: unknown): boolean {
  const path = storedPath(workflowId, ref);
  if (!requireStored(path)) return false;
  void copyFileToClipboard(path, typeof label === "string" ? label : undefined);
  return true;
}
