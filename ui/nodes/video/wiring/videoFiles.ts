// The video node menu's replacement of its stored video.

import { canvasStore, pageMediaRegisters } from "@/canvas";
import { showErrorToast } from "@/widgets";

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
