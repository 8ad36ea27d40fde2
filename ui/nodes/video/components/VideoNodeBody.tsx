// The video node: its video with the node player bar, the tools that turn a frame, a segment or the
// sound track into new nodes, the fullscreen player, and its menu.

import { useCallback, useState, type MouseEvent } from "react";
import { isNodeSelected, useCanvasStore, useOpenMenu, usePendingMedia, type MediaRef, type NodeBodyProps } from "@/canvas";
import { isButtonTarget, isEditableTarget } from "@/widgets";
import { useSettledNodeDetail } from "../../detail";
import { copyStoredMedia, downloadStoredMedia, MediaNodeFrame, MediaSavingOverlay, useCanvasPopupArea, useKeptMediaRef, useMediaFallbackTitle } from "../../frame";
import { PlayerBar, useFullscreenOwner, useVideoPlayer, type FrameGrabControls, type FrameGrabPosition } from "../../player";
import { LOAD_FAILED_TEXT } from "../model/loadFailure";
import { uploadNodeVideo } from "../wiring/videoFiles";
import { extractSoundTrack, grabVideoFrame, VIDEO_FILE_MISSING } from "../wiring/videoTools";
import { showCannotRun } from "./cannotRun";
import { probeVideoDuration } from "./durationProbe";
import { useDetailSource, useVideoPoster } from "./useVideoSource";
import { useStoredVideoUrl } from "./useStoredVideoUrl";
import { useTrim } from "./useTrim";
import { useVideoNodeSize } from "./useVideoNodeSize";
import { VideoGenerationPanel } from "./VideoGenerationPanel";
import { VideoNodeMenu } from "./VideoNodeMenu";
import "./videoNode.css";

const DOWNLOAD_TEXTS = { missing: VIDEO_FILE_MISSING, done: "视频已下载" };

function mediaRefOf(value: unknown): MediaRef | null {
  const ref = value as Partial<MediaRef> | null | undefined;
  return typeof ref?.md5 === "string" ? { md5: ref.md5, ext: typeof ref.ext === "string" ? ref.ext : "" } : null;
}

const refusePlay = () => showCannotRun("播放");
/** A video let go of away from its start shows its frame there when drawn again. */
const KEPT_VIDEO = { sourceAtPlace: true };

/** The element's value, else the last one the player state knew. */
const finiteOr = (value: number | undefined, known: number) => (value !== undefined && Number.isFinite(value) ? value : known);

export function VideoNodeBody({ id, data, selected }: NodeBodyProps) {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const stored = mediaRefOf(data.video);
  const storedUrl = useStoredVideoUrl(workflowId, stored);
  const pending = usePendingMedia(id);
  const url = pending?.url ?? storedUrl;
  const popupArea = useCanvasPopupArea();
  const fallbackTitle = useMediaFallbackTitle("video", data);
  const detail = useSettledNodeDetail(id);
  const [video, setVideo] = useState<HTMLVideoElement | null>(null);
  // A node that stops being drawn (panned out of the view) takes its element out of the page: one
  // that plays plays on, one that stands away from its start comes back there.
  const videoRef = useKeptMediaRef<HTMLVideoElement>(workflowId, id, setVideo, KEPT_VIDEO);
  const [hovered, setHovered] = useState(false);
  const menuId = `video-node:${id}`;
  const menu = useOpenMenu(menuId);

  useDetailSource(video, url, detail);
  const poster = useVideoPoster(workflowId, stored, detail);
  const natural = useVideoNodeSize(id, video);
  const player = useVideoPlayer(video, url, { isSelected: () => isNodeSelected(id), onUnplayable: refusePlay });
  const owner = useFullscreenOwner(id, video, url);
  const trim = useTrim(id, video, player);

  const frameGrab: FrameGrabControls = {
    onGrab: (position: FrameGrabPosition) => {
      void grabVideoFrame(id, position, {
        position: finiteOr(video?.currentTime, player.state.currentTime),
        duration: finiteOr(video?.duration, player.state.duration),
        loadDuration: () => (url ? probeVideoDuration(url) : Promise.resolve(Number.NaN)),
      });
    },
  };

  const toggleFullscreen = owner.toggleFullscreen;
  const onDoubleClick = useCallback(() => {
    if (url) toggleFullscreen();
  }, [url, toggleFullscreen]);
  const onClick = useCallback(
    (event: MouseEvent) => {
      if (!event.altKey || !url || isButtonTarget(event.target) || isEditableTarget(event.target)) return;
      event.stopPropagation();
      toggleFullscreen();
    },
    [url, toggleFullscreen],
  );

  const upload = () => uploadNodeVideo(workflowId, id);

  return (
    <MediaNodeFrame id={id} type="video" data={data} selected={selected} fallbackTitle={fallbackTitle} naturalSize={natural} menuId={menuId} panel={<VideoGenerationPanel id={id} data={data} />}>
      <div
        className="video-node__body"
        onPointerEnter={() => setHovered(true)}
        onPointerLeave={() => setHovered(false)}
        onDoubleClick={onDoubleClick}
        onClick={onClick}
      >
        {url ? (
          <>
            <video ref={videoRef} className="video-node__video" playsInline preload={detail ? "metadata" : "none"} poster={poster ?? undefined} />
            {player.state.loadFailed && (
              <div className="video-node__failed" role="status">
                <span className="video-node__failed-icon" aria-hidden="true" />
                {LOAD_FAILED_TEXT}
              </div>
            )}
            {hovered && (
              <div className="video-node__bar nodrag">
                <PlayerBar
                  player={player}
                  variant="node"
                  isFullscreen={owner.isFullscreen}
                  onToggleFullscreen={toggleFullscreen}
                  trim={trim}
                  frameGrab={frameGrab}
                  popupArea={popupArea}
                />
              </div>
            )}
          </>
        ) : (
          // While generating, the display over the body stands in for the upload prompt.
          !pending &&
          data.generating !== true && (
            <div className="video-node__empty">
              <span className="video-node__empty-icon" aria-hidden="true" />
              <button type="button" className="video-node__upload nodrag" onClick={() => void upload()}>
                点击 · 上传视频
              </button>
            </div>
          )
        )}
        {trim.trimming && (
          <div className="media-saving">
            <span className="media-saving__spinner" aria-hidden="true" />
            正在裁剪…
          </div>
        )}
        <MediaSavingOverlay nodeId={id} />
      </div>
      {menu && (
        <VideoNodeMenu
          menuId={menuId}
          nodeId={id}
          x={menu.x}
          y={menu.y}
          onCopy={() => void copyStoredMedia("video", workflowId, stored, data.label)}
          onReplace={upload}
          onExtractAudio={() => void extractSoundTrack(id)}
          onDownload={() => void downloadStoredMedia("video", workflowId, stored, DOWNLOAD_TEXTS)}
        />
      )}
    </MediaNodeFrame>
  );
}
