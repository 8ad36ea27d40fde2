// The video element's source and poster: the source only while the node is shown in detail (or the
// video is in use), the poster only while it is not.

import { useEffect, useState } from "react";
import { pageDerivedMedia, type MediaRef } from "@/canvas";
import { pageDetail } from "../../detail";
import { sourceAction, type SourceAction } from "../model/source";
import { createSourceQueue } from "../model/sourceQueue";

const sourceQueue = createSourceQueue({
  requestFrame: (callback) => requestAnimationFrame(callback),
  held: () => pageDetail.promotionsHeld(),
  onSettled: (listener) => pageDetail.subscribeSettled(listener),
});

function actionFor(video: HTMLVideoElement, url: string | null, detail: boolean): SourceAction {
  return sourceAction(
    { src: video.getAttribute("src") ?? "", paused: video.paused, currentTime: video.currentTime, readyState: video.readyState, networkState: video.networkState },
    url,
    detail,
  );
}

function applySource(video: HTMLVideoElement, url: string | null, detail: boolean): void {
  const action = actionFor(video, url, detail);
  if (action === "attach" && url !== null) video.setAttribute("src", url);
  else if (action === "detach") video.removeAttribute("src");
  // Loading with no source resets the element and frees its decoder.
  if (action !== "none") video.load();
}

/** Keeps the element's source in step with the node's detail state and URL, one frame after they change. */
export function useDetailSource(video: HTMLVideoElement | null, url: string | null, detail: boolean): void {
  useEffect(() => {
    if (!video) return;
    let dequeue = () => {};
    const frame = requestAnimationFrame(() => {
      const action = actionFor(video, url, detail);
      // Loading for detail waits its turn; a source in use follows a new video at once.
      const forDetail = action === "reload" || (action === "attach" && !video.hasAttribute("src"));
      if (forDetail) dequeue = sourceQueue.add(() => applySource(video, url, detail));
      else applySource(video, url, detail);
    });
    return () => {
      cancelAnimationFrame(frame);
      dequeue();
    };
  }, [video, url, detail]);
}

/** The stored video's poster, asked for only while the node is out of detail; kept once received. */
export function useVideoPoster(workflowId: string, video: MediaRef | null, detail: boolean): string | null {
  const [poster, setPoster] = useState<{ md5: string; url: string } | null>(null);
  const md5 = video?.md5 ?? null;
  const ext = video?.ext ?? "";
  const have = poster !== null && poster.md5 === md5;
  useEffect(() => {
    if (detail || have || !workflowId || md5 === null) return;
    let live = true;
    void pageDerivedMedia.poster(workflowId, md5, ext).then((url) => {
      if (live && url) setPoster({ md5, url });
    });
    return () => {
      live = false;
    };
  }, [detail, have, workflowId, md5, ext]);
  return have ? poster.url : null;
}
