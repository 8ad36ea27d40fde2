// The waveform area: pressing it, and dragging while pressed, seeks; the drawn progress follows the
// pointer meanwhile. Only a node shown in detail draws the waveform itself.

import { useMemo, useRef, useState } from "react";
import { pointerDragHandler } from "@/widgets";
import { pointerFraction } from "../model/playback";
import { WaveformCanvas } from "./WaveformCanvas";

export interface WaveformAreaProps {
  detail: boolean;
  peaks: readonly (number | null)[];
  /** Playing position as a fraction of the duration. */
  progress: number;
  duration: number;
  onSeek(seconds: number): void;
}

export function WaveformArea({ detail, peaks, progress, duration, onSeek }: WaveformAreaProps) {
  const [held, setHeld] = useState<number | null>(null);
  const areaRef = useRef<HTMLDivElement>(null);
  const onPointerDown = useMemo(() => {
    let area = { left: 0, width: 0 };
    const seekTo = (event: PointerEvent) => {
      const fraction = pointerFraction(event.clientX, area);
      setHeld(fraction);
      onSeek(fraction * duration);
    };
    return pointerDragHandler({
      start(event) {
        if (!(duration > 0) || !areaRef.current) return false;
        area = areaRef.current.getBoundingClientRect();
        seekTo(event);
      },
      move: seekTo,
      end: () => setHeld(null),
    });
  }, [duration, onSeek]);

  return (
    <div ref={areaRef} className="audio-node__wave nodrag" onPointerDown={onPointerDown}>
      {detail && <WaveformCanvas peaks={peaks} progress={held ?? progress} seeking={held !== null} />}
    </div>
  );
}
