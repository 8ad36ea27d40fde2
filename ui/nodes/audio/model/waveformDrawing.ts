// How an audio node draws its waveform: at most 120 columns of peaks, played ones in white, and the
// playhead over them.

import { waveBars } from "@/canvas";

export const WAVEFORM_COLUMNS = 120;
/** Drawn while the file's waveform is not loaded. */
export const PLACEHOLDER_PEAKS: readonly number[] = Array.from({ length: 150 }, () => 1);
/** Below the near zoom band the canvas is drawn at this fixed fraction of its size. */
const FAR_RESOLUTION = 0.2;
const NEAR_ZOOM_ABOVE = 0.5;

export const PLAYED_COLOR = "#ffffff";
export const UNPLAYED_COLOR = "#525252";
export const PLAYHEAD_COLOR = "#f97316";
export const SEEKING_PLAYHEAD_COLOR = "#fb923c";

/** The canvas's backing pixels per laid-out pixel. */
export function canvasResolution(devicePixelRatio: number, viewportScale: number, zoom: number): number {
  return devicePixelRatio * viewportScale * (zoom > NEAR_ZOOM_ABOVE ? zoom : FAR_RESOLUTION);
}

/** The part of a 2D context the drawing uses. */
export type WaveformContext = Pick<CanvasRenderingContext2D, "fillStyle" | "beginPath" | "roundRect" | "fill" | "fillRect" | "clearRect">;

export interface WaveformPicture {
  /** Laid-out size in pixels; the context is scaled to it. */
  width: number;
  height: number;
  peaks: readonly (number | null)[];
  /** Playing position as a fraction of the duration. */
  progress: number;
  seeking: boolean;
}

export function drawWaveform(context: WaveformContext, { width, height, peaks, progress, seeking }: WaveformPicture): void {
  context.clearRect(0, 0, width, height);
  for (const bar of waveBars(peaks, height, progress, WAVEFORM_COLUMNS)) {
    context.fillStyle = bar.played ? PLAYED_COLOR : UNPLAYED_COLOR;
    context.beginPath();
    context.roundRect(bar.x * width, (height - bar.height) / 2, 1, bar.height, 1);
    context.fill();
  }
  context.fillStyle = seeking ? SEEKING_PLAYHEAD_COLOR : PLAYHEAD_COLOR;
  context.fillRect(Math.min(1, Math.max(0, progress)) * width, 0, 1, height);
}
