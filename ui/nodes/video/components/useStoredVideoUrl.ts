// The asset URL of the node's stored video, following the workflow's video register.

import { useCallback, useSyncExternalStore } from "react";
import { pageMediaRegisters, type MediaRef } from "@/canvas";

const subscribe = (listener: () => void) => pageMediaRegisters.video.subscribeVersion(listener);

export function useStoredVideoUrl(workflowId: string, video: MediaRef | null): string | null {
  const md5 = video?.md5 ?? null;
  const read = useCallback(() => (workflowId && md5 ? pageMediaRegisters.video.getUrl(workflowId, md5) : null), [workflowId, md5]);
  return useSyncExternalStore(subscribe, read);
}
