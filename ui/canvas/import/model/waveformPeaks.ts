// The waveform of an audio file as the nodes draw it: 150 peaks over its decoded samples, and the
// rate at which to decode so the decoded buffer stays bounded.

export interface Waveform {
  md5: string;
  duration: number;
  sampleRate: number;
  /** A stored peak that was not a finite number reads as null. */
  peaks: (number | null)[];
}

export const PEAK_COUNT = 150;
export const FULL_DECODE_RATE = 44_100;
/** The lowest rate every audio context accepts. */
export const MIN_DECODE_RATE = 3_000;
/** Decoded samples are 32-bit floats; the web process dies well before long files fit at full rate. */
export const DECODE_BUDGET_BYTES = 256 * 1024 * 1024;
/** Channels budgeted for; a file whose channel count is unknown before decoding counts as stereo. */
const BUDGET_CHANNELS = 2;

export const AUDIO_TOO_LONG_MESSAGE = "音频过长，无法解析音波";

/**
 * The rate that keeps a decoded buffer of the duration (seconds) under the budget: full rate when it
 * fits, else the highest whole rate that does. A duration the metadata did not give decodes at the
 * lowest rate. Throws when even that would not fit.
 */
export function decodeRateFor(duration: number | null): number {
  if (duration === null || !Number.isFinite(duration) || duration <= 0) return MIN_DECODE_RATE;
  const fitting = Math.floor((DECODE_BUDGET_BYTES - 1) / (duration * BUDGET_CHANNELS * 4));
  if (fitting < MIN_DECODE_RATE) throw AUDIO_TOO_LONG_MESSAGE;
  return Math.min(FULL_DECODE_RATE, fitting);
}

/** Peak i is the largest absolute sample of any channel in its bucket, capped at 1; every bucket spans a frame. */
export function peaksOf(channels: readonly ArrayLike<number>[], frames: number): number[] {
  const peaks: number[] = [];
  for (let i = 0; i < PEAK_COUNT; i++) {
    const start = Math.floor((i * frames) / PEAK_COUNT);
    const end = Math.min(frames, Math.max(start + 1, Math.floor(((i + 1) * frames) / PEAK_COUNT)));
    let peak = 0;
    for (const samples of channels) {
      for (let f = start; f < end; f++) {
        const value = Math.abs(samples[f]!);
        if (value > peak) peak = value;
      }
    }
    peaks.push(Math.min(1, peak));
  }
  return peaks;
}
