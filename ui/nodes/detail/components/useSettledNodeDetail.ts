import { useEffect, useState } from "react";
import { pageDetail } from "../pageDetail";
import { useNodeDetail } from "./useNodeDetail";

/**
 * The node's detail for bodies whose detail is costly to switch on (a video element taking its
 * source blocks the page for a while): a body drawn while wheeling or zooming holds promotions back
 * waits for the settle like a promotion, though its node may already have detail.
 */
export function useSettledNodeDetail(id: string): boolean {
  const detail = useNodeDetail(id);
  const [settled, setSettled] = useState(() => !pageDetail.promotionsHeld());
  useEffect(() => {
    if (settled) return;
    const unsubscribe = pageDetail.subscribeSettled(() => setSettled(true));
    // Held back between the first draw and this effect, perhaps no longer.
    if (!pageDetail.promotionsHeld()) setSettled(true);
    return unsubscribe;
  }, [settled]);
  return detail && settled;
}
