// The main image's natural size, and the node size it asks for, written in idle time without an
// undo step once the picture has loaded.

import { useEffect, useRef, useState } from "react";
import { canvasStore, resizeNodeUntracked } from "@/canvas";
import { imageNodeSize, type PixelSize } from "../model/imageNodeSize";
import { createIdleWrite } from "../store/idleWrite";
import { naturalSizeOf } from "../wiring/naturalSize";

/** The natural size of the image at the address; null until known, and for an image without one. */
export function useNaturalSize(url: string | null): PixelSize | null {
  const [known, setKnown] = useState<{ url: string; size: PixelSize | null } | null>(null);
  useEffect(() => {
    if (!url) return;
    let live = true;
    void naturalSizeOf(url).then((size) => {
      if (live) setKnown({ url, size });
    });
    return () => {
      live = false;
    };
  }, [url]);
  return url && known?.url === url ? known.size : null;
}

/** Writes the node's size for the natural size; a pending write is dropped when the size changes or the node goes. */
export function useNodeSizeWrite(nodeId: string, size: PixelSize | null): void {
  const write = useRef(createIdleWrite()).current;
  const width = size?.width;
  const height = size?.height;
  useEffect(() => {
    const target = width !== undefined && height !== undefined ? imageNodeSize(width, height) : null;
    if (!target) return;
    write.schedule(() => resizeNodeUntracked(canvasStore, nodeId, target));
    return () => write.cancel();
  }, [write, nodeId, width, height]);
}
