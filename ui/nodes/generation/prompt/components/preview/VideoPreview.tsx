// A video reference previewed in a loop, with sound when the web view allows it.

import { useEffect, useMemo, useRef } from "react";
import { mediaElementRef } from "@/kit";

export function VideoPreview({ url }: { url: string }) {
  const videoRef = useRef<HTMLVideoElement>(null);
  const releasingRef = useMemo(() => mediaElementRef(videoRef), []);
  useEffect(() => {
    const video = videoRef.current;
    if (!video) return;
    video.muted = false;
    video.play()?.catch(() => {
      // Playback with sound refused: play muted.
      video.muted = true;
      video.play()?.catch(() => undefined);
    });
  }, [url]);
  return <video ref={releasingRef} className="upstream-preview__video" src={url} loop playsInline />;
}
