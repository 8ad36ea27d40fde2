// The video's natural size, shown in the header, and the node size written from it (no undo step).

import { useEffect, useState } from "react";
import { canvasStore, resizeNodeUntracked } from "@/canvas";
import { videoNodeSize } from "../model/videoSize";

export interface NaturalSize {
  width: number;
  height: number;
}

function writeNodeSize(nodeId: string, natural: NaturalSize): void {
  const size = videoNodeSize(natural.width, natural.height);
  const node = canvasStore.getState().nodes.find((candidate) => candidate.id === nodeId);
  if (!size || !node || (node.data.width === size.width && node.data.height === size.height)) return;
  resizeNodeUntracked(canvasStore, nodeId, size);
}

const HAVE_METADATA = 1;

/** Follows the element's metadata: at once when it is loaded already, else when it loads. */
export function useVideoNodeSize(nodeId: string, video: HTMLVideoElement | null): NaturalSize | null {
  const [natural, setNatural] = useState<NaturalSize | null>(null);
  useEffect(() => {
    if (!video) return;
    const measure = () => {
      if (!(video.videoWidth > 0 && video.videoHeight > 0)) return;
      const size = { width: video.videoWidth, height: video.videoHeight };
      setNatural((shown) => (shown?.width === size.width && shown.height === size.height ? shown : size));
      writeNodeSize(nodeId, size);
    };
    if (video.readyState >= HAVE_METADATA) measure();
    video.addEventListener("loadedmetadata", measure);
    return () => video.removeEventListener("loadedmetadata", measure);
  }, [nodeId, video]);
  return natural;
}
