import { useCallback, useSyncExternalStore } from "react";
import { pageDetail } from "../pageDetail";

/** Whether the node draws its full contents now; the node redraws only when its own answer flips. */
export function useNodeDetail(id: string): boolean {
  const subscribe = useCallback((listener: () => void) => pageDetail.subscribe(id, listener), [id]);
  return useSyncExternalStore(subscribe, () => pageDetail.hasDetail(id));
}
