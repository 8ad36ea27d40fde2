// The media registers read and write their manifests through the workflow's kept canvas-file
// handle, the one the page opened when it loaded the workflow.

import { getCanvasHandle, type StoreHandle } from "@/persistence";
import type { CanvasFileAccess } from "../file/mediaAccess";

export function canvasFileNotOpenMessage(workflowId: string): string {
  return `画布文件未打开: ${workflowId}`;
}

function keptHandle(workflowId: string): StoreHandle {
  const handle = getCanvasHandle(workflowId);
  if (!handle) throw canvasFileNotOpenMessage(workflowId);
  return handle;
}

export const keptCanvasFileAccess: CanvasFileAccess = {
  async readKeys(workflowId, keys) {
    const handle = keptHandle(workflowId);
    const found: Record<string, unknown> = {};
    for (const key of keys) {
      const [value, exists] = await handle.get(key);
      if (exists) found[key] = value;
    }
    return found;
  },

  async writeKeys(workflowId, values) {
    const handle = keptHandle(workflowId);
    for (const [key, value] of Object.entries(values)) await handle.set(key, value);
  },
};
