// A stored image as the canvas draws it: its thumbnail, and the file itself only where the node is
// drawn wider than the thumbnail (or when no thumbnail can be had), or where it moves: a thumbnail
// holds one still frame of an animation.

import { useEffect, useState } from "react";
import { useViewportStore } from "@xyflow/react";
import { pageDerivedMedia, useCanvasStore } from "@/canvas";
import { pageDetail } from "../../detail";
import { mayAnimate, type ShownImage } from "../model/imageData";

/**
 * The thumbnail's address; undefined while it is asked for, null when none can be had. One the page
 * already has is drawn at once; one that arrives while the wheel turns waits for the settle, as a
 * new picture decoded and laid out mid-pan costs the frames that are due.
 */
function useThumbnail(image: ShownImage): string | null | undefined {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const { md5, ext } = image.ref;
  const key = `${workflowId}\n${md5}`;
  const known = pageDerivedMedia.knownThumbnail(workflowId, md5);
  const [answer, setAnswer] = useState<{ key: string; url: string | null } | null>(null);
  useEffect(() => {
    if (known !== undefined) return;
    let live = true;
    let stopWaiting = () => {};
    void pageDerivedMedia.thumbnail(workflowId, md5, ext).then((url) => {
      if (live) stopWaiting = pageDetail.whenSettled(() => setAnswer({ key, url }));
    });
    return () => {
      live = false;
      stopWaiting();
    };
  }, [key, known, workflowId, md5, ext]);
  return known ?? (answer?.key === key ? answer.url : undefined);
}

export interface CanvasPictureProps {
  image: ShownImage;
  /** The width the picture takes on the canvas, in canvas units. */
  drawnWidth: number;
  /** The stored file's width when known: a still file no wider than its thumbnail is never loaded. */
  naturalWidth?: number | null;
  /** The node draws its full contents: an animated file is drawn itself, so that it moves. */
  detail?: boolean;
  className?: string;
  onLoad?: () => void;
  onError?: () => void;
}

export function CanvasPicture({ image, drawnWidth, naturalWidth, detail = false, className, onLoad, onError }: CanvasPictureProps) {
  const thumbnail = useThumbnail(image);
  const [thumbWidth, setThumbWidth] = useState<number | null>(null);
  // A boolean, so that zooming redraws the picture only when it crosses the thumbnail's width.
  const drawnWider = useViewportStore(
    (state) => thumbWidth !== null && state.transform[2] * drawnWidth * (window.devicePixelRatio || 1) > thumbWidth,
  );
  const fileIsWider = thumbWidth !== null && (naturalWidth ?? Number.POSITIVE_INFINITY) > thumbWidth;
  const moving = detail && mayAnimate(image.ref);
  const src = thumbnail === null || moving || (drawnWider && fileIsWider) ? image.url : thumbnail;
  if (src === undefined) return <div className={`image-node__blank ${className ?? ""}`} />;
  return (
    <img
      className={className}
      src={src}
      alt=""
      decoding="async"
      draggable={false}
      onLoad={(event) => {
        if (src === thumbnail) setThumbWidth(event.currentTarget.naturalWidth);
        onLoad?.();
      }}
      onError={onError}
    />
  );
}
