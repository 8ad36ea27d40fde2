import { useCallback, useSyncExternalStore } from "react";
import { pagePendingMedia, type PendingMedia } from "../store/pendingMedia";

/** The node's pending-media entry (its saving overlay), following its changes. */
export function usePendingMedia(nodeId: string): PendingMedia | null {
  const read = useCallback(() => pagePendingMedia.get(nodeId), [nodeId]);
  return useSyncExternalStore(pagePendingMedia.subscribe, read);
}
