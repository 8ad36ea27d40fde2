// The bars of an audio preview: from the waveform's peaks, or a stable pattern from the file's MD5
// when there is no waveform, smoothed and lifted so every bar shows.

export const PREVIEW_BAR_COUNT = 46;
const MIN_PEAK = 0.06;
const WOBBLE_STEP = 0.033;

function fromPeaks(peaks: readonly (number | null)[]): number[] {
  return Array.from({ length: PREVIEW_BAR_COUNT }, (_, n) => {
    const peak = peaks[Math.floor((n * peaks.length) / PREVIEW_BAR_COUNT)];
    return Math.max(MIN_PEAK, typeof peak === "number" && Number.isFinite(peak) ? peak : 0);
  });
}

function fromMd5(md5: string): number[] {
  let h = 0;
  for (const char of md5) h = (Math.imul(h, 31) + char.codePointAt(0)!) >>> 0;
  return Array.from({ length: PREVIEW_BAR_COUNT }, () => {
    h = (Math.imul(h, 1664525) + 1013904223) >>> 0;
    return 0.25 + (h % 60) / 100;
  });
}

/** Heights in 0.25..1, one per bar. */
export function previewBars(peaks: readonly (number | null)[] | null, md5: string): number[] {
  const raw = peaks && peaks.length > 0 ? fromPeaks(peaks) : fromMd5(md5);
  const top = Math.max(0.001, ...raw);
  const scaled = raw.map((value) => value / top);
  const low = Math.min(...scaled);
  const range = Math.max(...scaled) - low || 1;
  const stretched = scaled.map((value) => (value - low) / range);
  return stretched.map((value, n) => {
    const mean = (stretched[n - 1] ?? value) + value + (stretched[n + 1] ?? value);
    return 0.25 + 0.75 * (mean / 3);
  });
}

/** The shown height in percent (8..100) of bar n at wobble phase f; still bars while paused. */
export function barPercent(height: number, n: number, f: number | null): number {
  const wobble = f === null ? 1 : 1 + 0.035 * Math.sin(0.42 * n + 6.28 * f) + 0.025 * Math.sin(0.17 * n + 3.4 * f + 1.3);
  return Math.min(100, Math.max(8, Math.round(height * wobble * 100)));
}

export const WOBBLE_INTERVAL_MS = 33;
export const nextWobblePhase = (f: number) => f + WOBBLE_STEP;
