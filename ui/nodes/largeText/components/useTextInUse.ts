import { useEffect } from "react";
import type { TextLayout } from "../../markdown";
import { displayKey, type LargeTextService } from "../store/largeTextService";
import { pageLargeTexts } from "../wiring/pageLargeTexts";

/**
 * Keeps the text's state of the layout in use while the caller is drawn: the state starts loading
 * (its block index) unless it is loading or ready. Without a path or a width nothing loads.
 */
export function useTextInUse(md5: string, path: string | null, layout: TextLayout, service: LargeTextService = pageLargeTexts): void {
  const key = displayKey(md5, layout);
  useEffect(() => {
    if (!md5 || !path || layout.contentWidth <= 0) return;
    return service.use({ md5, path, layout });
  }, [service, md5, path, key]); // eslint-disable-line react-hooks/exhaustive-deps -- the key holds the layout
}
