// The node's stored video as the page knows it from the workflow's video register.

import { useCallback, useSyncExternalStore } from "react";
import { pageMediaRegisters, type MediaRef } from "@/canvas";

export interface StoredVideo {
  /** The asset URL of the stored file, or null without one. */
  url: string | null;
  /** The stored name without extension; "" when unknown. */
  name: string;
}

const subscribe = (listener: () => void) => pageMediaRegisters.video.subscribeVersion(listener);

export function useStoredVideo(workflowId: string, video: MediaRef | null): StoredVideo {
  const md5 = video?.md5 ?? null;
  const readUrl = useCallback(() => (workflowId && md5 ? pageMediaRegisters.video.getUrl(workflowId, md5) : null), [workflowId, md5]);
  const readName = useCallback(() => (workflowId && md5 ? pageMediaRegisters.video.getName(workflowId, md5) : ""), [workflowId, md5]);
  return { url: useSyncExternalStore(subscribe, readUrl), name: useSyncExternalStore(subscribe, readName) };
}
