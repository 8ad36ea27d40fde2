// A video tile: nothing loaded until near the visible area, then only the metadata; hovering plays
// it muted from where it stands, and leaving, cancelling or clicking pauses it.

import { useEffect, useMemo, useRef } from "react";
import { mediaElementRef } from "@/kit";
import type { LibraryItem } from "../model/libraryItems";
import { useNearViewport } from "./nearViewport";
import { useItemGestures } from "./useItemGestures";

export const HOVER_PLAY_MS = 600;

export function VideoTile({ item }: { item: LibraryItem }) {
  const ref = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const videoRef = useMemo(() => mediaElementRef(video), []);
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const near = useNearViewport(ref);

  const stop = () => {
    if (hoverTimer.current !== null) clearTimeout(hoverTimer.current);
    hoverTimer.current = null;
    video.current?.pause();
  };
  useEffect(() => stop, []);
  const gestures = useItemGestures(item, stop, stop);

  return (
    <div
      ref={ref}
      className="asset-tile"
      title={item.name}
      {...gestures}
      onPointerEnter={() => {
        stop();
        hoverTimer.current = setTimeout(() => {
          hoverTimer.current = null;
          video.current?.play()?.catch(() => {});
        }, HOVER_PLAY_MS);
      }}
      onPointerLeave={stop}
      onPointerCancel={stop}
    >
      {near && item.url !== null && (
        <video ref={videoRef} className="asset-tile__media" src={item.url} preload="metadata" muted playsInline />
      )}
    </div>
  );
}
