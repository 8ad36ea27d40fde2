// The audio node: its waveform to seek on, a compact player, an upload into an empty node, the
// saving overlay (held until the waveform is ready) and the menu.

import { useCallback, useRef } from "react";
import {
  canvasStore,
  closeMenu,
  isNodeSelected,
  mediaRefOf,
  pageMediaRegisters,
  useCanvasStore,
  useOpenMenu,
  usePendingMedia,
  type NodeBodyProps,
} from "@/canvas";
import { useNodeDetail } from "../../detail";
import { copyStoredMedia, downloadStoredMedia, MediaNodeFrame, MediaSavingOverlay, useMediaFallbackTitle } from "../../frame";
import { shownDuration, timeLabel } from "../model/playback";
import { PLACEHOLDER_PEAKS } from "../model/waveformDrawing";
import { armSavingHold } from "../store/savingHolds";
import { AUDIO_DOWNLOAD_TEXTS, uploadAudio } from "../wiring/audioFiles";
import { AudioGenerationPanel } from "./AudioGenerationPanel";
import { AudioNodeMenu } from "./AudioNodeMenu";
import { useAudioPlayback } from "./useAudioPlayback";
import { useAudioWaveform } from "./useAudioWaveform";
import { useSavingHold } from "./useSavingHold";
import { WaveformArea } from "./WaveformArea";
import "./audioNode.css";

export function AudioNodeBody({ id, data, selected }: NodeBodyProps) {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const detail = useNodeDetail(id);
  const pending = usePendingMedia(id);
  const audio = mediaRefOf(data.audio);
  const storedUrl = workflowId && audio ? pageMediaRegisters.audio.getUrl(workflowId, audio.md5) : null;
  const url = pending ? pending.url : storedUrl;

  const wave = useAudioWaveform(workflowId || null, audio?.md5 ?? null, detail);
  const player = useAudioPlayback({ workflowId, nodeId: id, url, detail, isSelected: () => isNodeSelected(id) });
  const heldSince = useSavingHold(id, pending !== null, detail, audio !== null, wave.status);
  const duration = shownDuration(player.elementDuration, wave.waveform?.duration);

  const menuId = `audio-node:${id}`;
  const menu = useOpenMenu(menuId);
  const uploading = useRef(false);
  const upload = useCallback(async () => {
    if (uploading.current || !workflowId) return;
    uploading.current = true;
    armSavingHold(id);
    try {
      const stored = await uploadAudio(workflowId);
      if (!stored) return;
      canvasStore.getState().updateNodeData(id, { audio: stored });
      closeMenu(menuId);
    } finally {
      uploading.current = false;
    }
  }, [id, workflowId, menuId]);

  const fallbackTitle = useMediaFallbackTitle("audio", data);
  const overlayUp = pending !== null || heldSince !== null;

  return (
    <MediaNodeFrame id={id} type="audio" data={data} selected={selected} fallbackTitle={fallbackTitle} menuId={menuId} panel={<AudioGenerationPanel id={id} data={data} />}>
      <div className="audio-node">
        {url !== null ? (
          <>
            <WaveformArea
              detail={detail}
              peaks={wave.waveform?.peaks ?? PLACEHOLDER_PEAKS}
              progress={duration > 0 ? player.position / duration : 0}
              duration={duration}
              onSeek={player.seek}
            />
            {wave.status === "failed" && <div className="audio-node__status">解析失败</div>}
            <div className="audio-node__player">
              <button type="button" className="audio-node__play nodrag" onClick={player.togglePlay}>
                {player.playing ? "暂停" : "播放"}
              </button>
              <span className="audio-node__time">{timeLabel(player.position, duration)}</span>
            </div>
            {player.element && <audio {...player.element} />}
          </>
        ) : (
          // While generating, the display over the body stands in for the upload prompt.
          data.generating !== true && (
            <button type="button" className="audio-node__empty nodrag" onClick={() => void upload()} disabled={overlayUp}>
              <span className="audio-node__empty-icon" aria-hidden="true" />
              {overlayUp ? "上传中…" : "点击 · 上传音频"}
            </button>
          )
        )}
        <MediaSavingOverlay nodeId={id} heldSince={heldSince} />
      </div>
      {menu && (
        <AudioNodeMenu
          menuId={menuId}
          nodeId={id}
          x={menu.x}
          y={menu.y}
          onCopy={() => void copyStoredMedia("audio", workflowId, audio, data.label)}
          onReplace={() => void upload()}
          onDownload={() => void downloadStoredMedia("audio", workflowId, audio, AUDIO_DOWNLOAD_TEXTS)}
        />
      )}
    </MediaNodeFrame>
  );
}
