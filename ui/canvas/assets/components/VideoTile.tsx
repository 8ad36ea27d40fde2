// A video tile: nothing loaded until near the visible area, then the stored video's poster; the
// video itself is loaded once hovering plays it (muted, from where it stands). A full-HD video keeps
// a decoding pipeline of tens of MB while it has a source, so leaving, cancelling or clicking lets
// go of it (the poster shows again, the place is kept for the next hover): a tile holds a source
// only while hovered, or when no poster can be had.

import { useEffect, useMemo, useRef, useState } from "react";
import { mediaElementRef, releaseMedia } from "@/kit";
import type { LibraryItem } from "../model/libraryItems";
import { useLibrary } from "./libraryContext";
import { useNearNow } from "./nearViewport";
import { useItemGestures } from "./useItemGestures";

export const HOVER_PLAY_MS = 600;

export function VideoTile({ item }: { item: LibraryItem }) {
  const ref = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const videoRef = useMemo(() => mediaElementRef(video), []);
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  /** Where the video stood when hovering last let go of it. */
  const place = useRef(0);
  const near = useNearNow(ref);
  const poster = useTilePoster(item, near);

  const stop = () => {
    if (hoverTimer.current !== null) clearTimeout(hoverTimer.current);
    hoverTimer.current = null;
    const element = video.current;
    if (!element) return;
    // Without a poster the video's own first frame stands in: its source stays.
    if (poster === null) element.pause();
    else if (element.hasAttribute("src")) {
      place.current = element.ended ? 0 : element.currentTime;
      releaseMedia(element);
    }
  };
  useEffect(() => stop, []);
  const gestures = useItemGestures(item, stop, stop);

  const play = () => {
    const element = video.current;
    if (!element || item.url === null) return;
    if (!element.hasAttribute("src")) {
      element.setAttribute("src", item.url);
      element.currentTime = place.current;
    }
    element.play()?.catch(() => {});
  };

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
          play();
        }, HOVER_PLAY_MS);
      }}
      onPointerLeave={stop}
      onPointerCancel={stop}
    >
      {near && item.url !== null && (
        <video
          ref={videoRef}
          className="asset-tile__media"
          // Without a poster the video's own first frame stands in: its metadata is loaded.
          {...(poster === null ? { src: item.url } : { poster })}
          preload="metadata"
          muted
          playsInline
        />
      )}
    </div>
  );
}

/** The stored video's poster, asked for once near the visible area; null when none can be had, undefined until known. */
function useTilePoster(item: LibraryItem, near: boolean): string | null | undefined {
  const { services, workflowId } = useLibrary();
  const { md5, ext } = item.entry;
  const [poster, setPoster] = useState<string | null | undefined>(undefined);
  const known = poster !== undefined;
  useEffect(() => {
    if (!near || known) return;
    let current = true;
    const show = (url: string | null) => {
      if (current) setPoster(url);
    };
    services.poster(workflowId, md5, ext).then(show, () => show(null));
    return () => {
      current = false;
    };
  }, [near, known, services, workflowId, md5, ext]);
  return poster;
}
