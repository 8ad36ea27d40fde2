// A preview that shows after the pointer has rested on its anchor for a while.

import { useCallback, useEffect, useRef, useState } from "react";
import type { Box } from "../../model/previewPlacement";

export interface HoverPreview {
  preview: { nodeId: string; anchor: Box } | null;
  hover: (nodeId: string, anchor: Box) => void;
  leave: () => void;
}

export function useHoverPreview(delayMs: number): HoverPreview {
  const [preview, setPreview] = useState<HoverPreview["preview"]>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stop = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const hover = useCallback(
    (nodeId: string, anchor: Box) => {
      stop();
      timer.current = setTimeout(() => setPreview({ nodeId, anchor }), delayMs);
    },
    [delayMs],
  );
  const leave = useCallback(() => {
    stop();
    setPreview(null);
  }, []);
  useEffect(() => stop, []);
  return { preview, hover, leave };
}
