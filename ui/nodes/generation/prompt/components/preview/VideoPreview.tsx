// A video reference previewed in a loop, with sound when the web view allows it.

import { useEffect, useRef } from "react";

export function VideoPreview({ url }: { url: string }) {
  const videoRef = useRef<HTMLVideoElement>(null);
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
  return <video ref={videoRef} className="upstream-preview__video" src={url} loop playsInline />;
}
