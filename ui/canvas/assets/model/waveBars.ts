/** Waveform bars: peaks folded into at most a given number of bars (90 for the library's strips). */

export const MAX_BARS = 90;
const MIN_BAR_PX = 2;

export interface WaveBar {
  /** Left edge as a fraction of the strip's width. */
  x: number;
  width: number;
  /** Height in pixels, centred on the strip's middle. */
  height: number;
  /** The bar's middle lies left of the playing position. */
  played: boolean;
}

/**
 * Each bar takes the largest peak of its share of the peaks (at least one); a bar is at least
 * 2 px high. `progress` is the playing position as a fraction of the duration.
 */
export function waveBars(peaks: readonly (number | null)[], stripHeight: number, progress: number, maxBars = MAX_BARS): WaveBar[] {
  const count = Math.min(maxBars, peaks.length);
  const bars: WaveBar[] = [];
  for (let j = 0; j < count; j++) {
    const start = Math.floor((j * peaks.length) / count);
    const end = Math.max(start + 1, Math.floor(((j + 1) * peaks.length) / count));
    let peak = 0;
    for (let i = start; i < end; i++) {
      const value = peaks[i];
      if (typeof value === "number" && Number.isFinite(value) && value > peak) peak = value;
    }
    bars.push({
      x: j / count,
      width: 1 / count,
      height: Math.max(MIN_BAR_PX, peak * stripHeight),
      played: (j + 0.5) / count < progress,
    });
  }
  return bars;
}

/** Minutes and two-digit seconds, or "--:--" while unknown. */
export function formatDuration(seconds: number | null | undefined): string {
  if (typeof seconds !== "number" || !Number.isFinite(seconds) || seconds < 0) return "--:--";
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}
