// The page's own audio decoding, for waveforms of stored audio files.

import type { DecodedAudio } from "./waveforms";

/** Metadata that never arrives must not hold a waveform up for good. */
const METADATA_WAIT_MS = 10_000;

/** The duration (seconds) that a media element reads from the file's metadata, or null. */
export function probeAudioDuration(url: string): Promise<number | null> {
  return new Promise((resolve) => {
    const element = document.createElement("audio");
    const finish = (duration: number | null) => {
      clearTimeout(timer);
      element.onloadedmetadata = element.onerror = null;
      element.removeAttribute("src");
      element.load();
      resolve(duration !== null && Number.isFinite(duration) ? duration : null);
    };
    const timer = setTimeout(() => finish(null), METADATA_WAIT_MS);
    element.preload = "metadata";
    element.onloadedmetadata = () => finish(element.duration);
    element.onerror = () => finish(null);
    element.src = url;
  });
}

/** Fetches the file and decodes it, resampled to the rate. */
export async function decodeAudioAt(url: string, sampleRate: number): Promise<DecodedAudio> {
  const response = await fetch(url);
  if (!response.ok) throw `读取音频失败: HTTP ${response.status}`;
  const context = new OfflineAudioContext(1, 1, sampleRate);
  const buffer = await context.decodeAudioData(await response.arrayBuffer());
  return {
    sampleRate: buffer.sampleRate,
    length: buffer.length,
    duration: buffer.duration,
    channels: Array.from({ length: buffer.numberOfChannels }, (_, i) => buffer.getChannelData(i)),
  };
}
