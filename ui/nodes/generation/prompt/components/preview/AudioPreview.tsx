// An audio reference previewed: the file plays in a loop under bars that follow its waveform.

import { useEffect, useMemo, useRef, useState } from "react";
import { pageWaveforms } from "@/canvas";
import { mediaElementRef } from "@/kit";
import { formatMediaTime } from "../../../../player/model/mediaTime";
import { barPercent, nextWobblePhase, PREVIEW_BAR_COUNT, previewBars, WOBBLE_INTERVAL_MS } from "../../model/previewBars";

export interface AudioPreviewProps {
  workflowId: string;
  md5: string;
  url: string;
}

function usePeaks(workflowId: string, md5: string): (number | null)[] | null {
  const [peaks, setPeaks] = useState<{ md5: string; peaks: (number | null)[] } | null>(null);
  useEffect(() => {
    let live = true;
    pageWaveforms.readOrCompute(workflowId, md5).then(
      (waveform) => live && setPeaks({ md5, peaks: waveform.peaks }),
      () => undefined, // Without a waveform the bars come from the MD5.
    );
    return () => {
      live = false;
    };
  }, [workflowId, md5]);
  return peaks?.md5 === md5 ? peaks.peaks : null;
}

/** The wobble's phase, advanced on animation frames at most every 33 ms while playing; null while paused. */
function useWobble(playing: boolean): number | null {
  const [phase, setPhase] = useState(0);
  useEffect(() => {
    if (!playing) return;
    let last = performance.now();
    let frame = requestAnimationFrame(function step(now) {
      if (now - last >= WOBBLE_INTERVAL_MS) {
        last = now;
        setPhase(nextWobblePhase);
      }
      frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, [playing]);
  return playing ? phase : null;
}

const timeText = (seconds: number) => (Number.isFinite(seconds) && seconds > 0 ? formatMediaTime(seconds) : "0:00");

export function AudioPreview({ workflowId, md5, url }: AudioPreviewProps) {
  const audioRef = useRef<HTMLAudioElement>(null);
  const releasingRef = useMemo(() => mediaElementRef(audioRef), []);
  const [playing, setPlaying] = useState(false);
  const [position, setPosition] = useState(0);
  const [duration, setDuration] = useState<number | null>(null);
  const peaks = usePeaks(workflowId, md5);
  const heights = useMemo(() => previewBars(peaks, md5), [peaks, md5]);
  const phase = useWobble(playing);

  useEffect(() => {
    audioRef.current?.play().catch(() => undefined); // A refused start leaves it paused.
  }, [url]);

  const progress = duration ? position / duration : 0;
  const known = duration !== null && Number.isFinite(duration);
  return (
    <div className="upstream-preview__audio">
      <audio
        ref={releasingRef}
        src={url}
        loop
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onTimeUpdate={(event) => setPosition(event.currentTarget.currentTime)}
        onDurationChange={(event) => setDuration(event.currentTarget.duration)}
      />
      <div className="upstream-preview__bars">
        {heights.map((height, n) => (
          <span
            key={n}
            className={`upstream-preview__bar${n / PREVIEW_BAR_COUNT < progress ? " is-played" : ""}`}
            style={{ height: `${barPercent(height, n, phase)}%` }}
          />
        ))}
        <span className="upstream-preview__playhead" style={{ left: `${progress * 100}%` }} />
      </div>
      <div className="upstream-preview__status">
        <span className={`upstream-preview__dot${playing ? " is-playing" : ""}`} />
        <span>{playing ? "正在播放" : "已暂停"}</span>
        <span className="upstream-preview__time">{known ? `${timeText(position)} / ${timeText(duration)}` : "--:-- / --:--"}</span>
      </div>
    </div>
  );
}
